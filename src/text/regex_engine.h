#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vextral::regex {

struct Program;

// Reusable working memory of the matcher (backtrack stack, registers). One per thread of use.
struct Scratch {
    struct Frame {
        uint32_t kindPc;
        int32_t pos;
        int32_t a;
    };
    std::vector<Frame> stack;
    std::vector<int32_t> registers;
};

// A compiled pattern of the scripting engine's ECMAScript-like dialect, matched on UTF-16 text by a
// backtracking machine whose stack lives on the heap: the subject's length never deepens the call
// stack.
class Regex {
  public:
    // Nothing when the pattern is invalid (unbalanced parenthesis, nothing to repeat, a reversed
    // range, nesting deeper than the compiler allows, a program that grows too large).
    static std::unique_ptr<Regex> compile(std::u16string_view pattern, bool ignoreCase,
                                          bool multiLine);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    int groupCount() const;

    // Finds the leftmost match that starts at or after `start`. `slots` receives 2 * (groupCount()
    // + 1) UTF-16 offsets: start and end of the whole match, then of each group; -1 for a group
    // that did not take part.
    bool find(std::u16string_view subject, size_t start, Scratch& scratch,
              std::vector<int32_t>& slots) const;
    // The same on bytes taken as the code units 0 to 255 (Latin-1); for ASCII text this equals
    // the search of its UTF-16 form, without widening it first.
    bool find(std::string_view latin1, size_t start, Scratch& scratch,
              std::vector<int32_t>& slots) const;

  private:
    explicit Regex(std::unique_ptr<Program> program);
    std::unique_ptr<Program> program_;
};

}  // namespace vextral::regex
