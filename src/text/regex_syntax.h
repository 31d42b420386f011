#pragma once

// The syntax tree of a pattern, between the parser and the code generator.

#include <climits>
#include <memory>
#include <string_view>
#include <vector>

#include "text/regex_program.h"

namespace vextral::regex {

constexpr int kUnbounded = INT_MAX;  // the upper count of "*", "+" and "{n,}"

struct Node {
    enum Kind {
        Empty,
        Char,
        Any,
        Class,
        Seq,
        Alt,
        Group,  // capturing when `index` > 0
        Look,
        Repeat,
        LineStart,
        LineEnd,
        WordBoundary,
        NotWordBoundary,
        BackRef,
    };
    Kind kind = Empty;
    char16_t ch = 0;
    int index = 0;  // class index, group number or back-reference number
    bool negative = false;
    int min = 0, max = 0;
    bool greedy = true;
    int capFrom = 0, capTo = 0;  // groups [capFrom, capTo) inside a repeated atom
    std::vector<std::unique_ptr<Node>> kids;
};
using NodePtr = std::unique_ptr<Node>;

// Parses `pattern`, adding its classes and group count to `program`. Nothing when the pattern is
// invalid or nests groups deeper than the parser allows.
NodePtr parsePattern(std::u16string_view pattern, Program& program);

}  // namespace vextral::regex
