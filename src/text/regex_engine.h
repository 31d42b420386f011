#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vextral::regex {

struct Program;

// How a search keeps its work bounded. A pattern without back-references, look-aheads and
// optional iterations that can match empty is memoizable: once a search has done more than a few
// steps per memo bit, it records every (instruction, position) state it has left without a match
// and never enters one twice, so a whole search takes at most about
// (subject length + 1) x program size steps. Any other search, and a memoizable one whose memo
// would exceed kMemoBitsLimit, fails once it has taken stepBudget() steps.
enum class WorkBound {
    Automatic,
    MemoFromStart,  // the memo from the first step, however short the search
    Unbounded,      // plain backtracking: neither memo nor budget
};

constexpr uint64_t kMemoBitsLimit = uint64_t{64} << 20;  // 8 MiB of memo

// The step budget of a search from `start` over a subject of `length` units: a million steps
// and 256 per unit. A launcher search on real edge output needs a few dozen steps per unit.
uint64_t stepBudget(size_t length, size_t start);

// Reusable working memory of the matcher (backtrack stack, registers, memo). One per thread of use.
struct Scratch {
    struct Frame {
        uint32_t kindPc;
        int32_t pos;
        int32_t a;
    };
    std::vector<Frame> stack;
    std::vector<int32_t> registers;
    std::vector<uint64_t> memo;
    WorkBound bound = WorkBound::Automatic;
    // Steps the last find() took: instructions executed and characters examined by repeats.
    uint64_t steps = 0;
    // True when the last find() failed because it ran out of its step budget.
    bool exhausted = false;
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
    // Instructions in the compiled program.
    size_t programSize() const;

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
