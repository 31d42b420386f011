#pragma once

// The compiled form of a pattern: a flat list of instructions for the backtracking machine.

#include <cstdint>
#include <string_view>
#include <vector>

#include "text/regex_charset.h"

namespace vextral::regex {

enum class Op : uint8_t {
    Char,        // a: the character
    Char2,       // a, b: either character (a letter and its other case)
    Any,         // anything but LF
    Class,       // a: index into Program::classes
    Split,       // try a first, b on backtrack
    Jump,        // to a
    Save,        // a: capture slot := position
    ClearCaps,   // slots a .. b-1 := -1 (a quantified group starts a new iteration)
    SetReg,      // register a := position
    EmptyCheck,  // fail when the position equals register a (an optional iteration matched empty)
    LineStart,   // "^"
    LineEnd,     // "$"
    WordBoundary,
    NotWordBoundary,
    BackRef,    // a: group number
    LookBegin,  // a: register, b: pc of the matching LookEnd, c: 1 when negative
    LookEnd,    // a: register, c: 1 when negative
    Repeat,     // one-character atom at pc+1 repeated a..b times; c: flags and continuation hint
    Match,
};

// Repeat's c field: bit 0 greedy, bit 1 a hint exists; bits 16..31 and the hint characters sit
// in Inst::hint.
enum : int32_t { kRepeatGreedy = 1, kRepeatHasHint = 2 };

struct Inst {
    Op op;
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    // For Repeat: the character(s) the continuation must start with, when it must.
    char16_t hint1 = 0;
    char16_t hint2 = 0;
    // Row of the visited-state memo, or -1. An instruction that more than one path can reach has
    // a row for "reached at position p"; the atom after an unbounded Repeat has one for "the
    // repeat has run up to p and may take more".
    int32_t memoRow = -1;
};

struct Program {
    std::vector<Inst> code;
    std::vector<CharSet> classes;
    int groups = 0;  // capture groups, not counting the whole match
    int registers = 0;
    bool multiLine = false;
    bool ignoreCase = false;
    // Start-position filter: when `anchoredFirst` is false and `canStartEmpty` is false, a match
    // can only start at a character in `first`.
    bool canStartEmpty = true;
    CharSet first;
    // When a match can only begin with one or two characters (a letter in both cases), they are
    // looked for directly: firstCount is 1 or 2, else 0.
    int firstCount = 0;
    char16_t firstA = 0;
    char16_t firstB = 0;
    // A literal character every match must contain (with its other case), or 0.
    char16_t required1 = 0;
    char16_t required2 = 0;
    // True when whether a search succeeds from an instruction and position depends on nothing
    // else: no back-references (captures), look-aheads or empty-iteration checks (registers).
    bool memoizable = false;
    int memoRows = 0;
};

}  // namespace vextral::regex
