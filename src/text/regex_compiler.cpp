// Translates the syntax tree of a pattern into the backtracking machine's instructions and works
// out what a match must start with and contain.
#include <algorithm>
#include <memory>
#include <string_view>

#include "text/regex_engine.h"
#include "text/regex_program.h"
#include "text/regex_syntax.h"

namespace vextral::regex {
namespace {

constexpr size_t kMaxProgram = 200000;  // instructions: bounds expanded counted repeats

// Emits code in one walk of the tree, patching forward targets by index once they are known, and
// then annotates the finished code. A one-character repeat takes two places, the Repeat at pc and
// its atom at pc + 1, with the continuation at pc + 2; the later passes and the matcher rely on
// that layout.
class CodeGen {
  public:
    explicit CodeGen(Program& program) : program_(program) {}

    // The hint and memo passes follow branch targets, which stay unpatched when emission
    // overflows, so they run only on a complete program.
    bool run(const Node& root) {
        emit(root);
        add({Op::Match});
        if (tooLarge_)
            return false;
        addHints();
        planMemo();
        return true;
    }

  private:
    // Returns the index of the new instruction. At the limit it sets tooLarge_ and returns the
    // last existing index, so a caller that patches straight away still writes inside the vector;
    // run() then rejects the program.
    int add(Inst inst) {
        if (program_.code.size() >= kMaxProgram) {
            tooLarge_ = true;
            return static_cast<int>(program_.code.size()) - 1;
        }
        program_.code.push_back(inst);
        return static_cast<int>(program_.code.size() - 1);
    }
    int here() const { return static_cast<int>(program_.code.size()); }
    // The reference lasts until the next add(), which may reallocate the code. Callers therefore
    // keep indexes across emissions.
    Inst& at(int pc) { return program_.code[pc]; }

    // Tells whether a node can match without consuming. Back-references and assertions count as
    // nullable, so an optional iteration made of them gets the empty check in emitRepeat().
    static bool nullable(const Node& node) {
        switch (node.kind) {
            case Node::Char:
            case Node::Any:
            case Node::Class:
                return false;
            case Node::Seq:
                for (const auto& kid : node.kids) {
                    if (!nullable(*kid))
                        return false;
                }
                return true;
            case Node::Alt:
                for (const auto& kid : node.kids) {
                    if (nullable(*kid))
                        return true;
                }
                return false;
            case Node::Group:
                return nullable(*node.kids[0]);
            case Node::Repeat:
                return node.min == 0 || nullable(*node.kids[0]);
            default:
                return true;
        }
    }

    static bool singleCharacter(const Node& node) {
        return node.kind == Node::Char || node.kind == Node::Any || node.kind == Node::Class;
    }

    // Both cases are fixed at compile time, so the matcher compares two units and does no case
    // mapping for literals.
    void emitChar(char16_t c) {
        char16_t other = program_.ignoreCase ? otherCase(c) : c;
        if (other != c)
            add({Op::Char2, c, other});
        else
            add({Op::Char, c});
    }

    void emit(const Node& node) {
        if (tooLarge_)
            return;
        switch (node.kind) {
            case Node::Empty:
                break;
            case Node::Char:
                emitChar(node.ch);
                break;
            case Node::Any:
                add({Op::Any});
                break;
            case Node::Class:
                add({Op::Class, node.index});
                break;
            case Node::Seq:
                for (const auto& kid : node.kids)
                    emit(*kid);
                break;
            case Node::Alt: {
                std::vector<int> exits;
                for (size_t k = 0; k < node.kids.size(); ++k) {
                    // For a|b|c the layout is 0 Split(1,3), 1 a, 2 Jump 7, 3 Split(4,6), 4 b, 5
                    // Jump 7, 6 c. The matcher follows the first target first, which gives earlier
                    // alternatives priority.
                    int split = -1;
                    if (k + 1 < node.kids.size())
                        split = add({Op::Split});
                    if (split >= 0)
                        at(split).a = here();
                    emit(*node.kids[k]);
                    if (k + 1 < node.kids.size()) {
                        exits.push_back(add({Op::Jump}));
                        if (!tooLarge_)
                            at(split).b = here();
                    }
                }
                // The exits can be filled in only now, when the end of the last alternative is
                // known.
                if (!tooLarge_) {
                    for (int jump : exits)
                        at(jump).a = here();
                }
                break;
            }
            case Node::Group:
                // Group n owns slots 2n and 2n + 1. Slots 0 and 1 belong to the whole match and
                // are set by Op::Match, so a group with index 0 gets no Save.
                if (node.index > 0)
                    add({Op::Save, 2 * node.index});
                emit(*node.kids[0]);
                if (node.index > 0)
                    add({Op::Save, 2 * node.index + 1});
                break;
            case Node::Look: {
                // The register will hold the stack height at which the look-ahead began, so that
                // LookEnd can find what was pushed since. The begin instruction also learns where
                // the end is, because a negative look-ahead whose body fails resumes just after
                // it.
                int reg = program_.registers++;
                int begin = add({Op::LookBegin, reg, 0, node.negative ? 1 : 0});
                emit(*node.kids[0]);
                int end = add({Op::LookEnd, reg, 0, node.negative ? 1 : 0});
                if (!tooLarge_)
                    at(begin).b = end;
                break;
            }
            case Node::Repeat:
                emitRepeat(node);
                break;
            case Node::LineStart:
                add({Op::LineStart});
                break;
            case Node::LineEnd:
                add({Op::LineEnd});
                break;
            case Node::WordBoundary:
                add({Op::WordBoundary});
                break;
            case Node::NotWordBoundary:
                add({Op::NotWordBoundary});
                break;
            case Node::BackRef:
                add({Op::BackRef, node.index});
                break;
        }
    }

    // A one-character body becomes a single Repeat. Any other body is copied `min` times, followed
    // by a loop or by max - min optional copies: (ab){1,3} gives ab, Split, ab, Split, ab. Nested
    // counts multiply, which is what kMaxProgram bounds.
    void emitRepeat(const Node& node) {
        const Node& body = *node.kids[0];
        if (node.max == 0)
            return;
        if (singleCharacter(body)) {
            add({Op::Repeat, node.min, node.max, node.greedy ? kRepeatGreedy : 0});
            emit(body);
            return;
        }
        // Groups inside the body are forgotten at the start of each iteration, as ECMAScript
        // requires: (?:(a)|b)+ on "ab" ends with group 1 unset. For that group, slots 2 and 3 are
        // cleared.
        bool hasGroups = node.capTo > node.capFrom;
        bool canBeEmpty = nullable(body);
        auto iteration = [&](bool optional) {
            int reg = -1;
            // Just the optional iterations need the check. A mandatory one may match empty and
            // still count, while an optional one that consumed nothing would let a loop such as
            // (a*)* turn forever.
            if (optional && canBeEmpty) {
                reg = program_.registers++;
                add({Op::SetReg, reg});
            }
            if (hasGroups)
                add({Op::ClearCaps, 2 * node.capFrom, 2 * node.capTo});
            emit(body);
            if (reg >= 0)
                add({Op::EmptyCheck, reg});
        };
        for (int k = 0; k < node.min && !tooLarge_; ++k)
            iteration(false);
        if (node.max == kUnbounded) {
            // The loop is Split, body, Jump back to the Split. The exit is the place after the
            // Jump, known once the body has been emitted.
            int loop = add({Op::Split});
            iteration(true);
            add({Op::Jump, loop});
            if (!tooLarge_)
                setSplit(loop, loop + 1, here(), node.greedy);
            return;
        }
        std::vector<int> splits;
        // The optional copies share one exit, so giving up at any of them skips the remaining ones
        // too.
        for (int k = node.min; k < node.max && !tooLarge_; ++k) {
            splits.push_back(add({Op::Split}));
            iteration(true);
        }
        if (tooLarge_)
            return;
        for (int split : splits)
            setSplit(split, split + 1, here(), node.greedy);
    }

    // The matcher tries `a` first and keeps `b` as the choice point, so greedy and lazy differ
    // only in the order of the two targets.
    void setSplit(int split, int body, int exit, bool greedy) {
        at(split).a = greedy ? body : exit;
        at(split).b = greedy ? exit : body;
    }

    // A repeat whose continuation must begin with a known character can skip the positions where
    // it cannot.
    void addHints() {
        auto& code = program_.code;
        for (size_t pc = 0; pc < code.size(); ++pc) {
            if (code[pc].op != Op::Repeat)
                continue;
            size_t next = pc + 2;
            // Save and Jump consume nothing and have one way on, so they can be looked through.
            // After eight hops the search gives up, and the Repeat merely stays without a hint.
            for (int hops = 0; hops < 8 && next < code.size(); ++hops) {
                if (code[next].op == Op::Save)
                    ++next;
                else if (code[next].op == Op::Jump)
                    next = static_cast<size_t>(code[next].a);
                else
                    break;
            }
            if (next >= code.size())
                continue;
            const Inst& follow = code[next];
            if (follow.op == Op::Char || follow.op == Op::Char2) {
                code[pc].c |= kRepeatHasHint;
                code[pc].hint1 = static_cast<char16_t>(follow.a);
                // For a plain Char both hints are the same, so the matcher can compare with two
                // values whatever the case mode: a*b stores b twice.
                code[pc].hint2 =
                    static_cast<char16_t>(follow.op == Op::Char2 ? follow.b : follow.a);
            }
        }
    }

    // Gives a memo row to every instruction with more than one way in (branch and jump targets,
    // a Repeat's continuation) and to the atom of every unbounded Repeat. Every other instruction
    // has a single predecessor that fixes its position, so it is reached at most as often as the
    // last instruction with a row before it.
    void planMemo() {
        auto& code = program_.code;
        // A memo is valid when instruction and position alone decide the outcome. A back-reference
        // also depends on captures, EmptyCheck on a register and a look-ahead on the stack mark it
        // saved.
        program_.memoizable = std::none_of(code.begin(), code.end(), [](const Inst& in) {
            return in.op == Op::BackRef || in.op == Op::LookBegin || in.op == Op::EmptyCheck;
        });
        if (!program_.memoizable)
            return;
        std::vector<bool> joins(code.size(), false);
        for (size_t pc = 0; pc < code.size(); ++pc) {
            const Inst& in = code[pc];
            if (in.op == Op::Split) {
                joins[in.a] = true;
                joins[in.b] = true;
            } else if (in.op == Op::Jump) {
                joins[in.a] = true;
            } else if (in.op == Op::Repeat) {
                joins[pc + 2] = true;
                // The atom is not executed by itself. Its row records the positions an unbounded
                // Repeat has run up to, so a*b marks two places: the atom at 1 and the
                // continuation at 2.
                if (in.b == kUnbounded)
                    joins[pc + 1] = true;
            }
        }
        for (size_t pc = 0; pc < code.size(); ++pc) {
            if (joins[pc])
                code[pc].memoRow = program_.memoRows++;
        }
    }

    Program& program_;
    bool tooLarge_ = false;
};

// Which characters can begin a match; false when a match can begin anywhere or be empty.
class FirstSet {
  public:
    explicit FirstSet(const Program& program) : program_(program) {}

    // Adds the first characters of `node`; returns true when `node` can match without consuming.
    bool add(const Node& node) {
        switch (node.kind) {
            case Node::Char: {
                addLiteral(node.ch);
                if (program_.ignoreCase)
                    addLiteral(otherCase(node.ch));
                return false;
            }
            case Node::Any:
            case Node::Class:
                addClass(node.kind == Node::Any ? nullptr : &program_.classes[node.index]);
                return false;
            case Node::Seq:
                for (const auto& kid : node.kids) {
                    // Stops at the first part that must consume: a*bc contributes a and b, but not
                    // c.
                    if (!add(*kid))
                        return false;
                }
                return true;
            case Node::Alt: {
                bool empty = false;
                // The call stands before the || so that the remaining alternatives are still added
                // after one was found to be empty.
                for (const auto& kid : node.kids)
                    empty = add(*kid) || empty;
                return empty;
            }
            case Node::Group:
                return add(*node.kids[0]);
            case Node::Repeat:
                // The body is added even when it is optional, since a match may begin with it.
                return add(*node.kids[0]) || node.min == 0;
            case Node::BackRef:  // matches text only known at run time
                unknown_ = true;
                return true;
            default:  // assertions consume nothing
                return true;
        }
    }

    bool unknown() const { return unknown_; }
    // The characters a match can begin with, when they are only a few literals.
    std::vector<char16_t> literals() const {
        return onlyLiterals_ ? literals_ : std::vector<char16_t>();
    }
    CharSet take() {
        // Both cases were added already, so no folding is asked for. The set is moved out, so this
        // is to be called once.
        set_.finish(false, false);
        return std::move(set_);
    }

  private:
    void addLiteral(char16_t c) {
        set_.add(c);
        // Duplicates are dropped so that a|ab counts as one literal and stays within the limit of
        // two used by compile().
        if (std::find(literals_.begin(), literals_.end(), c) == literals_.end())
            literals_.push_back(c);
    }

    void addClass(const CharSet* cls) {
        onlyLiterals_ = false;
        // A null class stands for the dot. contains() already reflects folding and negation, so
        // the result needs neither again.
        for (char16_t c = 0; c < 256; ++c) {
            if (cls ? cls->contains(c) : c != u'\n')
                set_.add(c);
        }
        set_.addRange(256, 0xFFFF);  // no attempt to narrow characters above Latin-1
    }

    const Program& program_;
    CharSet set_;
    std::vector<char16_t> literals_;
    bool onlyLiterals_ = true;
    bool unknown_ = false;
};

// The last literal character that every match must contain, found along the pattern's top-level
// sequence.
void findRequired(const Node& node, const Program& program, char16_t& required) {
    switch (node.kind) {
        case Node::Char:
            required = node.ch;
            break;
        // Later parts overwrite earlier ones: in ab+c* the a is replaced by b, and c* is skipped
        // because it may be absent.
        case Node::Seq:
            for (const auto& kid : node.kids)
                findRequired(*kid, program, required);
            break;
        case Node::Group:
            findRequired(*node.kids[0], program, required);
            break;
        case Node::Repeat:
            if (node.min > 0)
                findRequired(*node.kids[0], program, required);
            break;
        default:
            break;
    }
}

}  // namespace

std::unique_ptr<Regex> Regex::compile(std::u16string_view pattern, bool ignoreCase,
                                      bool multiLine) {
    auto program = std::make_unique<Program>();
    program->ignoreCase = ignoreCase;
    program->multiLine = multiLine;
    NodePtr root = parsePattern(pattern, *program);
    if (!root)
        return nullptr;
    CodeGen gen(*program);
    if (!gen.run(*root))
        return nullptr;

    FirstSet first(*program);
    bool empty = first.add(*root);
    // A back-reference may stand for any text, so the start filter is switched off for it as for
    // an empty match.
    program->canStartEmpty = empty || first.unknown();
    std::vector<char16_t> literals = first.literals();
    // One or two distinct literals allow the fast two-value scan; with three or more the search
    // tests the set unit by unit. For a single literal, front and back are the same character.
    if (!program->canStartEmpty && !literals.empty() && literals.size() <= 2) {
        program->firstCount = static_cast<int>(literals.size());
        program->firstA = literals.front();
        program->firstB = literals.back();
    }
    program->first = first.take();

    // Zero means that nothing is required, so a pattern whose last required literal is U+0000 just
    // goes without this shortcut.
    char16_t required = 0;
    findRequired(*root, *program, required);
    if (required != 0) {
        program->required1 = required;
        program->required2 = ignoreCase ? otherCase(required) : required;
    }
    return std::unique_ptr<Regex>(new Regex(std::move(program)));
}

}  // namespace vextral::regex
