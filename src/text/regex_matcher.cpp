// The backtracking machine. Every choice point and every undo record lives on Scratch::stack, so
// the depth of the C++ call stack never depends on the subject.
#include <algorithm>
#include <climits>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/regex_engine.h"
#include "text/regex_program.h"

namespace vextral::regex {
namespace {

// Backtracking pops these records in reverse order. The undo kinds restore a value and let the
// popping go on; the others may offer a state to resume from.
enum FrameKind : uint32_t {
    kChoice,    // resume at pc with pos
    kUndoSlot,  // capture slot pc := pos
    kUndoReg,   // register pc := pos
    kGreedy,    // Repeat at pc gives back one character: current end pos, lowest end a
    kLazy,      // Repeat at pc takes one more character: current end pos, count a
    kLook,      // look-ahead begun at pc from pos
};

// The first index from `at` holding `a` or `b`, or `len`.
int32_t findEither(const char16_t* s, int32_t at, int32_t len, char16_t a, char16_t b) {
#if defined(__SSE2__)
    const __m128i wantA = _mm_set1_epi16(static_cast<short>(a));
    const __m128i wantB = _mm_set1_epi16(static_cast<short>(b));
    // Compares eight units at once; a lane that equals either character becomes all ones.
    auto hits = [&](int32_t from) {
        __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + from));
        return _mm_or_si128(_mm_cmpeq_epi16(units, wantA), _mm_cmpeq_epi16(units, wantB));
    };
    // The wide loop only asks whether 32 units hold a hit. It stops in front of that block, and
    // the narrower loop finds the exact place.
    for (; len - at >= 32; at += 32) {
        __m128i any = _mm_or_si128(_mm_or_si128(hits(at), hits(at + 8)),
                                   _mm_or_si128(hits(at + 16), hits(at + 24)));
        if (_mm_movemask_epi8(any) != 0)
            break;
    }
    for (; len - at >= 8; at += 8) {
        int mask = _mm_movemask_epi8(hits(at));
        // The mask has two bits per 16-bit unit, hence the halving: a hit in the third unit gives
        // a lowest set bit of 4 and an offset of 2.
        if (mask != 0)
            return at + (__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
    }
#endif
    // Handles the last units, too few for a full load, and the whole text where SSE2 is absent.
    while (at < len && s[at] != a && s[at] != b)
        ++at;
    return at;
}

// The same on bytes; a character above 255 is never among them.
int32_t findEither(const unsigned char* s, int32_t at, int32_t len, char16_t a, char16_t b) {
    // A character that no byte can equal is replaced by the other one: for 0xFF and its other case
    // 0x178 both become 0xFF. If both are above 0xFF there is nothing to find. This must come
    // before the narrowing to char below, which would cut 0x178 down to 0x78.
    if (a > 0xFF)
        a = b;
    if (b > 0xFF)
        b = a;
    if (a > 0xFF)
        return len;
#if defined(__SSE2__)
    const __m128i wantA = _mm_set1_epi8(static_cast<char>(a));
    const __m128i wantB = _mm_set1_epi8(static_cast<char>(b));
    auto hits = [&](int32_t from) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + from));
        return _mm_or_si128(_mm_cmpeq_epi8(bytes, wantA), _mm_cmpeq_epi8(bytes, wantB));
    };
    for (; len - at >= 64; at += 64) {
        __m128i any = _mm_or_si128(_mm_or_si128(hits(at), hits(at + 16)),
                                   _mm_or_si128(hits(at + 32), hits(at + 48)));
        if (_mm_movemask_epi8(any) != 0)
            break;
    }
    for (; len - at >= 16; at += 16) {
        int mask = _mm_movemask_epi8(hits(at));
        // Here the mask has one bit per byte, so the bit index is the offset itself.
        if (mask != 0)
            return at + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (at < len && s[at] != a && s[at] != b)
        ++at;
    return at;
}

bool isLineBreak(char16_t c) {
    return c == u'\n' || c == u'\r';
}

// Runs on UTF-16 units, or on bytes taken as the code units 0 to 255.
template <class Unit>
class Machine {
  public:
    // One machine serves the start positions of a single find(), so the step count and the memo
    // carry over between attempts. Positions before the search start are not states, while the end
    // of the text is one: length 100 from start 40 gives rows 61 bits wide.
    Machine(const Program& program, const Unit* subject, int32_t length, int32_t searchStart,
            Scratch& scratch, std::vector<int32_t>& slots)
        : code_(program.code.data()),
          program_(program),
          s_(subject),
          len_(length),
          stack_(scratch.stack),
          regs_(scratch.registers),
          slots_(slots),
          scratch_(scratch),
          memoBase_(searchStart),
          memoWidth_(length - searchStart + 1) {
        const uint64_t bits = static_cast<uint64_t>(program.memoRows) * memoWidth_;
        memoFits_ = program.memoizable && bits <= kMemoBitsLimit;
        switch (scratch.bound) {
            case WorkBound::Unbounded:
                // The largest limit is out of reach, so passLimit() is not called and neither memo
                // nor budget comes into play.
                limit_ = UINT64_MAX;
                memoFits_ = false;
                break;
            case WorkBound::MemoFromStart:
                // With a limit of zero the very first step calls passLimit(), which takes the
                // memo.
                limit_ = 0;
                break;
            case WorkBound::Automatic:
                // A short search never pays for clearing the memo: it is taken once the steps
                // done outweigh that.
                limit_ = memoFits_ ? 1024 + bits / 16
                                   : stepBudget(static_cast<size_t>(length),
                                                static_cast<size_t>(searchStart));
                break;
        }
        // Without a usable memo a limit of zero would end the search at its first step, so the
        // budget replaces it.
        if (!memoFits_ && scratch.bound == WorkBound::MemoFromStart)
            limit_ = stepBudget(static_cast<size_t>(length), static_cast<size_t>(searchStart));
    }

    // Tries a match that begins exactly at `start`. Success fills the slots. An ordinary failure
    // unwinds the whole stack, which restores slots and registers for the next attempt; running
    // out of budget drops the stack without restoring.
    bool attempt(int32_t start);
    uint64_t steps() const { return steps_; }
    bool exhausted() const { return exhausted_; }

  private:
    void push(FrameKind kind, int32_t pc, int32_t pos, int32_t a) {
        // The kind takes the low four bits and the instruction, slot or register number the bits
        // above, which is ample for programs of up to 200000 instructions.
        stack_.push_back({static_cast<uint32_t>(kind) | static_cast<uint32_t>(pc) << 4, pos, a});
    }

    bool one(const Inst& atom, char16_t c) const {
        switch (atom.op) {
            case Op::Char:
                return c == atom.a;
            case Op::Char2:
                return c == atom.a || c == atom.b;
            case Op::Any:
                return c != u'\n';
            // A repeat's atom is a literal, a dot or a class, so what remains here is a class.
            default:
                return program_.classes[atom.a].contains(c);
        }
    }

    static bool hint(const Inst& rep, char16_t c) { return c == rep.hint1 || c == rep.hint2; }

    // Called when the steps pass limit_: takes the memo when it is due, else the budget is spent.
    bool passLimit() {
        // The memo can be taken once per search. States left before that moment are not recorded
        // and may be run one more time.
        if (memoFits_ && memo_ == nullptr) {
            const uint64_t bits = static_cast<uint64_t>(program_.memoRows) * memoWidth_;
            // Rounds up to whole 64-bit words and zeroes what an earlier search left in the reused
            // buffer.
            scratch_.memo.assign(static_cast<size_t>((bits + 63) / 64), 0);
            memo_ = scratch_.memo.data();
            // From here on the memo bounds the work, so the step limit is lifted.
            limit_ = UINT64_MAX;
            return true;
        }
        exhausted_ = true;
        return false;
    }

    // Marks the state visited; true when it already was, i.e. it has been left without a match
    // (or is being explored further up the same path, which only an empty cycle could reach).
    bool seen(int32_t row, int32_t pos) {
        // With rows 61 wide and base 40, row 2 at position 45 is bit 2 * 61 + 5 = 127, the top bit
        // of word 1.
        const uint64_t bit = static_cast<uint64_t>(row) * memoWidth_ + (pos - memoBase_);
        uint64_t& word = memo_[bit >> 6];
        const uint64_t mask = uint64_t{1} << (bit & 63);
        if (word & mask)
            return true;
        word |= mask;
        return false;
    }

    // The memo row of an unbounded Repeat's "has run up to p" states, or -1. Its count does not
    // matter once it has reached the minimum, so the position alone decides the outcome.
    int32_t loopRow(const Inst& rep, const Inst& atom) const {
        // With a finite maximum the count still matters, so a{2,5} gets no row here.
        return memo_ != nullptr && rep.b == INT_MAX ? atom.memoRow : -1;
    }

    // Places outside the text count as non-word, which lets a word boundary match at either end of
    // the subject.
    bool wordAt(int32_t pos) const { return pos >= 0 && pos < len_ && isWordChar(s_[pos]); }

    // Greedy repeat: the longest run, then the highest end where the continuation may start.
    bool greedy(int32_t pc, int32_t& pos);
    // Lazy repeat from end `q` having taken `count`: the first end where the continuation may
    // start, taking one more character first when `extend`.
    bool lazy(int32_t pc, int32_t& q, int32_t& count, bool extend);
    // Moves pos past a repetition of the group's text; on failure pos is left as it was.
    bool backRef(int group, int32_t& pos);

    const Inst* code_;
    const Program& program_;
    const Unit* s_;
    int32_t len_;
    std::vector<Scratch::Frame>& stack_;
    std::vector<int32_t>& regs_;
    std::vector<int32_t>& slots_;
    Scratch& scratch_;
    const int32_t memoBase_;   // the first position a search can visit
    const int32_t memoWidth_;  // positions per memo row
    bool memoFits_ = false;
    uint64_t* memo_ = nullptr;
    uint64_t steps_ = 0;
    // Passing this calls passLimit(), which either switches the memo on or ends the search.
    uint64_t limit_ = UINT64_MAX;
    bool exhausted_ = false;
};

template <class Unit>
bool Machine<Unit>::greedy(int32_t pc, int32_t& pos) {
    const Inst& rep = code_[pc];
    const Inst& atom = code_[pc + 1];
    int32_t p = pos;
    // Also keeps the mandatory loop below inside the subject, since minEnd cannot then exceed
    // len_.
    if (len_ - p < rep.a)
        return false;
    const int32_t minEnd = p + rep.a;
    // Comparing the remaining length with the maximum avoids adding a huge rep.b to pos. At pos 10
    // with maximum 3 the result is 12 for length 12 and 13 for length 20.
    const int32_t maxEnd = (rep.b == INT_MAX || len_ - pos <= rep.b) ? len_ : pos + rep.b;
    int32_t end = p;
    const int32_t row = loopRow(rep, atom);
    // The longest run of matching characters, at least `minEnd`. With the memo it stops before
    // the first end an earlier entry has already claimed: the continuation was tried at every end
    // from there on.
    auto run = [&](auto matches) {
        // The mandatory characters are checked without marking, because the position alone decides
        // the outcome only once the minimum is reached.
        for (; end < minEnd; ++end) {
            if (!matches(s_[end]))
                return false;
        }
        if (row >= 0) {
            for (;; ++end) {
                // The end is marked before its character is tested, so the last end of the run is
                // claimed as well. If even minEnd was claimed before, end drops to minEnd - 1 and
                // the check after the run turns that into a failure.
                if (seen(row, end)) {
                    --end;
                    return true;
                }
                if (end == maxEnd || !matches(s_[end]))
                    return true;
            }
        }
        while (end < maxEnd && matches(s_[end]))
            ++end;
        return true;
    };
    bool ok;
    // Dot and class get loops of their own, so the kind of atom is decided once per run and not
    // per character.
    switch (atom.op) {
        case Op::Any:
            ok = run([](char16_t c) { return c != u'\n'; });
            break;
        case Op::Class: {
            const CharSet& set = program_.classes[atom.a];
            ok = run([&set](char16_t c) { return set.contains(c); });
            break;
        }
        default:
            ok = run([&](char16_t c) { return one(atom, c); });
            break;
    }
    // When end fell to p - 1, the unsigned difference wraps and adding one brings it to zero.
    steps_ += static_cast<uint64_t>(end - p) + 1;
    if (!ok || end < minEnd)
        return false;
    if (rep.c & kRepeatHasHint) {
        const int32_t longest = end;
        // Drops ends where the continuation cannot start. For .*b on "abcbd" the run ends at 5,
        // and the ends 5 and 4 are skipped because the b at index 3 is the first hint found going
        // back.
        while (end >= minEnd && (end == len_ || !hint(rep, s_[end])))
            --end;
        steps_ += static_cast<uint64_t>(longest - end);
        if (end < minEnd)
            return false;
    }
    // A frame is worth keeping only while a shorter end is left. It stores the end now being
    // tried, and backtracking goes on from one below it.
    if (end > minEnd)
        push(kGreedy, pc, end, minEnd);
    pos = end;
    return true;
}

template <class Unit>
bool Machine<Unit>::lazy(int32_t pc, int32_t& q, int32_t& count, bool extend) {
    const Inst& rep = code_[pc];
    const Inst& atom = code_[pc + 1];
    const int32_t row = loopRow(rep, atom);
    // Takes one more character, or fails at the end of the text, at the maximum count or on a
    // mismatch.
    auto step = [&] {
        ++steps_;
        if (q >= len_ || count >= rep.b || !one(atom, s_[q]))
            return false;
        ++q;
        ++count;
        return true;
    };
    // False when an earlier entry has been here: from `q` on, it tried every end.
    auto fresh = [&] { return row < 0 || !seen(row, q); };
    // When resumed after a failure, the end in `q` has been tried already, so one more character
    // must be taken before anything else.
    if (extend && !step())
        return false;
    if (!fresh())
        return false;
    if (rep.c & kRepeatHasHint) {
        // Extends until the continuation's first character is next: .*?b on "xxb" goes straight to
        // end 2 with a count of 2.
        while (q >= len_ || !hint(rep, s_[q])) {
            if (!step() || !fresh())
                return false;
        }
    }
    // The frame records where this run stopped, so a later failure can lengthen it by one more
    // character.
    if (count < rep.b)
        push(kLazy, pc, q, count);
    return true;
}

template <class Unit>
bool Machine<Unit>::backRef(int group, int32_t& pos) {
    int32_t begin = slots_[2 * group], end = slots_[2 * group + 1];
    if (begin < 0 || end < 0)
        return true;  // a group that did not take part matches empty
    int32_t n = end - begin;
    // The length is charged to the step count because a single instruction may compare a long
    // text.
    steps_ += static_cast<uint64_t>(n);
    if (len_ - pos < n)
        return false;
    for (int32_t k = 0; k < n; ++k) {
        // Ignoring case, two units are equal when their lower-case forms are, so the captured text
        // may recur in another case.
        char16_t a = s_[begin + k], b = s_[pos + k];
        if (a != b && !(program_.ignoreCase && toLowerCase(a) == toLowerCase(b)))
            return false;
    }
    pos += n;
    return true;
}

template <class Unit>
bool Machine<Unit>::attempt(int32_t start) {
    int32_t pc = 0;
    int32_t pos = start;
    for (;;) {
        const Inst& in = code_[pc];
        if (++steps_ > limit_ && !passLimit()) {
            stack_.clear();
            return false;
        }
        // A state is marked on entry. Marks may stay from one start position to the next, because
        // success ends the search and the outcome does not depend on where the attempt began.
        if (in.memoRow >= 0 && memo_ != nullptr && seen(in.memoRow, pos))
            goto fail;
        switch (in.op) {
            case Op::Char:
                if (pos < len_ && s_[pos] == in.a) {
                    ++pos;
                    ++pc;
                    continue;
                }
                goto fail;
            case Op::Char2:
                if (pos < len_ && (s_[pos] == in.a || s_[pos] == in.b)) {
                    ++pos;
                    ++pc;
                    continue;
                }
                goto fail;
            case Op::Any:
                if (pos < len_ && s_[pos] != u'\n') {
                    ++pos;
                    ++pc;
                    continue;
                }
                goto fail;
            case Op::Class:
                if (pos < len_ && program_.classes[in.a].contains(s_[pos])) {
                    ++pos;
                    ++pc;
                    continue;
                }
                goto fail;
            case Op::Split:
                // The second target is saved with the current position and comes into play only if
                // the first one fails.
                push(kChoice, in.b, pos, 0);
                pc = in.a;
                continue;
            case Op::Jump:
                pc = in.a;
                continue;
            case Op::Save:
                // The old value goes on the stack before it is overwritten, so backtracking past
                // this point brings the earlier capture back.
                push(kUndoSlot, in.a, slots_[in.a], 0);
                slots_[in.a] = pos;
                ++pc;
                continue;
            case Op::ClearCaps:
                steps_ += static_cast<uint64_t>(in.b - in.a);
                for (int32_t k = in.a; k < in.b; ++k) {
                    // Slots that are already unset need no undo record, which keeps the stack
                    // small in loops with many groups.
                    if (slots_[k] != -1) {
                        push(kUndoSlot, k, slots_[k], 0);
                        slots_[k] = -1;
                    }
                }
                ++pc;
                continue;
            case Op::SetReg:
                // The previous value is kept because the same register is used again by the next
                // iteration of the loop.
                push(kUndoReg, in.a, regs_[in.a], 0);
                regs_[in.a] = pos;
                ++pc;
                continue;
            case Op::EmptyCheck:
                // An optional iteration that did not move is refused. Backtracking then tries
                // other ways through the body or leaves the loop.
                if (pos == regs_[in.a])
                    goto fail;
                ++pc;
                continue;
            case Op::LineStart:
                // The test for position zero comes first so that s_[pos - 1] is not read before
                // the text. In multi-line mode CR and LF each count as a break, so the place
                // between them is both a line start and a line end.
                if (pos == 0 || (program_.multiLine && isLineBreak(s_[pos - 1]))) {
                    ++pc;
                    continue;
                }
                goto fail;
            case Op::LineEnd:
                if (pos == len_ || (program_.multiLine && isLineBreak(s_[pos]))) {
                    ++pc;
                    continue;
                }
                goto fail;
            case Op::WordBoundary:
            case Op::NotWordBoundary:
                // A boundary is where exactly one side is a word character; the same comparison
                // serves both instructions by checking it against the one wanted.
                if ((wordAt(pos - 1) != wordAt(pos)) == (in.op == Op::WordBoundary)) {
                    ++pc;
                    continue;
                }
                goto fail;
            case Op::BackRef:
                if (backRef(in.a, pos)) {
                    ++pc;
                    continue;
                }
                goto fail;
            case Op::LookBegin:
                // The undo record has to go first: the stack size read next is then the index at
                // which the kLook frame lands, and LookEnd finds it by that index.
                push(kUndoReg, in.a, regs_[in.a], 0);
                regs_[in.a] = static_cast<int32_t>(stack_.size());
                push(kLook, pc, pos, 0);
                ++pc;
                continue;
            case Op::LookEnd: {
                size_t mark = static_cast<size_t>(regs_[in.a]);
                if (in.c == 0) {
                    // Matched: the look-ahead is atomic, so drop its choice points but keep the
                    // undo records that restore its captures should the match backtrack past it.
                    pos = stack_[mark].pos;
                    // Compaction starts at the mark itself, so the kLook frame is dropped along
                    // with the choice points.
                    size_t kept = mark;
                    for (size_t k = mark + 1; k < stack_.size(); ++k) {
                        uint32_t kind = stack_[k].kindPc & 15;
                        if (kind == kUndoSlot || kind == kUndoReg)
                            stack_[kept++] = stack_[k];
                    }
                    stack_.resize(kept);
                    ++pc;
                    continue;
                }
                // A negative look-ahead whose body matched fails: undo back to its start.
                while (stack_.size() > mark + 1) {
                    // Captures and registers set inside the body are put back here, and its choice
                    // points are thrown away unused.
                    Scratch::Frame f = stack_.back();
                    stack_.pop_back();
                    uint32_t kind = f.kindPc & 15;
                    if (kind == kUndoSlot)
                        slots_[f.kindPc >> 4] = f.pos;
                    else if (kind == kUndoReg)
                        regs_[f.kindPc >> 4] = f.pos;
                }
                // Removes the kLook frame too. Left in place, it would be popped at `fail` and
                // resume after the look-ahead as if the body had failed.
                stack_.pop_back();
                goto fail;
            }
            case Op::Repeat: {
                if (in.c & kRepeatGreedy) {
                    if (!greedy(pc, pos))
                        goto fail;
                } else {
                    const Inst& atom = code_[pc + 1];
                    // Ensures that the mandatory characters lie inside the subject before they are
                    // read.
                    if (len_ - pos < in.a)
                        goto fail;
                    int32_t q = pos;
                    steps_ += static_cast<uint64_t>(in.a);
                    for (int32_t end = pos + in.a; q < end; ++q) {
                        if (!one(atom, s_[q]))
                            goto fail;
                    }
                    int32_t count = in.a;
                    if (!lazy(pc, q, count, false))
                        goto fail;
                    pos = q;
                }
                // Steps over the atom, which the repeat has already matched itself.
                pc += 2;
                continue;
            }
            case Op::Match:
                // The stack is cleared without replaying its undo records, so the groups keep the
                // captures of this match.
                slots_[0] = start;
                slots_[1] = pos;
                stack_.clear();
                return true;
        }
    // Pops records until one supplies a state: `continue` moves on to the next record, while
    // `break` leaves with pc and pos set. An empty stack means that this start position has no
    // match.
    fail:
        for (;;) {
            if (stack_.empty())
                return false;
            Scratch::Frame f = stack_.back();
            stack_.pop_back();
            int32_t fpc = static_cast<int32_t>(f.kindPc >> 4);
            switch (static_cast<FrameKind>(f.kindPc & 15)) {
                case kUndoSlot:
                    slots_[fpc] = f.pos;
                    continue;
                case kUndoReg:
                    regs_[fpc] = f.pos;
                    continue;
                case kChoice:
                    pc = fpc;
                    pos = f.pos;
                    break;
                case kLook:
                    if (code_[fpc].c == 0)
                        continue;  // the body of a positive look-ahead failed
                    // The body of a negative look-ahead ran out of choices, so the assertion
                    // holds: matching goes on after its LookEnd from the position where it began.
                    pc = code_[fpc].b + 1;
                    pos = f.pos;
                    break;
                case kGreedy: {
                    const Inst& rep = code_[fpc];
                    int32_t end = f.pos - 1;
                    if (rep.c & kRepeatHasHint) {
                        // The end is at least one below an earlier one here, so it lies inside the
                        // text and needs no check against len_.
                        while (end >= f.a && !hint(rep, s_[end]))
                            --end;
                        steps_ += static_cast<uint64_t>(f.pos - 1 - end);
                    }
                    if (end < f.a)
                        continue;
                    // Pushed again while shorter ends remain, so one frame at a time stands for
                    // the whole range of ends.
                    if (end > f.a)
                        push(kGreedy, fpc, end, f.a);
                    pc = fpc + 2;
                    pos = end;
                    break;
                }
                case kLazy: {
                    int32_t q = f.pos, count = f.a;
                    // Works on copies of the saved end and count; on success lazy() has pushed a
                    // new frame for the next extension.
                    if (!lazy(fpc, q, count, true))
                        continue;
                    pc = fpc + 2;
                    pos = q;
                    break;
                }
            }
            break;
        }
    }
}

}  // namespace

Regex::Regex(std::unique_ptr<Program> program) : program_(std::move(program)) {}
// Defined here, where Program is a complete type, because the public header merely declares it and
// unique_ptr needs the full type to delete it.
Regex::~Regex() = default;

int Regex::groupCount() const {
    return program_->groups;
}

size_t Regex::programSize() const {
    return program_->code.size();
}

uint64_t stepBudget(size_t length, size_t start) {
    // A length of 1000 from start 0 gives 1000000 + 256 * 1001 = 1256256. The min() keeps the
    // unsigned subtraction from wrapping when start lies past the end.
    return 1'000'000 + 256 * static_cast<uint64_t>(length - std::min(start, length) + 1);
}

namespace {

template <class Unit>
bool findIn(const Program& program, const Unit* s, size_t size, size_t start, Scratch& scratch,
            std::vector<int32_t>& slots) {
    // The results are reset before any early return, so a refused search still leaves unset slots
    // and a zero step count.
    slots.assign(2 * (program.groups + 1), -1);
    scratch.registers.assign(program.registers, -1);
    scratch.stack.clear();
    scratch.steps = 0;
    scratch.exhausted = false;
    // Positions are 32-bit, and half their range leaves room for sums of two of them.
    if (size > static_cast<size_t>(INT32_MAX / 2) || start > size)
        return false;
    const int32_t len = static_cast<int32_t>(size);
    Machine<Unit> machine(program, s, len, static_cast<int32_t>(start), scratch, slots);
    auto finish = [&](bool found) {
        scratch.steps = machine.steps();
        scratch.exhausted = machine.exhausted();
        return found;
    };
    int32_t requiredAt = -1;  // where the required character was last seen
    // The end of the text is a start position as well, since an empty match can lie there.
    for (int32_t at = static_cast<int32_t>(start); at <= len; ++at) {
        if (program.firstCount > 0) {
            at = findEither(s, at, len, program.firstA, program.firstB);
            // A match has to begin with one of these characters, so none left means no match.
            if (at == len)
                return finish(false);
        } else if (!program.canStartEmpty) {
            while (at < len && !program.first.contains(s[at]))
                ++at;
            if (at == len)
                return finish(false);
        }
        // The position found is reused until the start moves past it: a required character at 500
        // serves the starts up to 500 with one scan. Once none is left, no later start can succeed
        // either.
        if (program.required1 != 0 && requiredAt < at) {
            requiredAt = findEither(s, at, len, program.required1, program.required2);
            if (requiredAt == len)
                return finish(false);
        }
        if (machine.attempt(at))
            return finish(true);
        // Running out of budget ends the whole search, since the step count is shared by the
        // remaining start positions.
        if (machine.exhausted())
            return finish(false);
    }
    return finish(false);
}

}  // namespace

bool Regex::find(std::u16string_view subject, size_t start, Scratch& scratch,
                 std::vector<int32_t>& slots) const {
    return findIn(*program_, subject.data(), subject.size(), start, scratch, slots);
}

bool Regex::find(std::string_view latin1, size_t start, Scratch& scratch,
                 std::vector<int32_t>& slots) const {
    // Unsigned bytes make 0x80 to 0xFF come out as the code units 128 to 255, where a signed char
    // would turn negative.
    return findIn(*program_, reinterpret_cast<const unsigned char*>(latin1.data()), latin1.size(),
                  start, scratch, slots);
}

}  // namespace vextral::regex
