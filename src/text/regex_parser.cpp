// Parses a pattern of the scripting engine's dialect into a syntax tree.
#include <algorithm>

#include "text/regex_syntax.h"

namespace vextral::regex {
namespace {

// Turns the UTF-16 units of a pattern into a tree of nodes by recursive descent: a disjunction
// holds alternatives, an alternative holds terms, and a term is an assertion or an atom with an
// optional quantifier. The methods share one cursor, which only moves forward; looking ahead
// leaves it in place. Character classes are kept outside the tree: they are appended to the
// Program and a node holds their index. A null node means a syntax error, and each caller hands it
// up at once, so the first error ends the whole parse.
constexpr int kMaxNesting = 200;  // groups inside groups: bounds the recursion of the parser

NodePtr makeNode(Node::Kind kind) {
    auto node = std::make_unique<Node>();
    node->kind = kind;
    return node;
}

NodePtr makeChar(char16_t c) {
    NodePtr node = makeNode(Node::Char);
    node->ch = c;
    return node;
}

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

class Parser {
  public:
    Parser(std::u16string_view pattern, Program& program)
        : p_(pattern), program_(program), totalGroups_(countGroups(pattern)) {}

    NodePtr parse() {
        NodePtr root = parseDisjunction();
        // The disjunction stops at the end or at a ")" it did not open, so leftover text means an
        // unbalanced pattern. An empty pattern is no error: it gives a Seq without kids.
        if (!root || i_ != p_.size())  // a ")" without its "("
            return nullptr;
        // Set on success alone; classes, by contrast, may already have been appended when a later
        // part of the pattern fails.
        program_.groups = groups_;
        return root;
    }

  private:
    // Capturing groups of the whole pattern, needed before parsing to tell "\12" a back-reference
    // from an octal escape.
    static int countGroups(std::u16string_view p) {
        // Must follow the same rules as the parser, or back-references are told apart wrongly: an
        // escaped unit is skipped, "(" inside a class is literal, and "(?" captures nothing. For
        // example "(a)[(](?:b)" counts 1.
        int count = 0;
        bool inClass = false;
        for (size_t i = 0; i < p.size(); ++i) {
            char16_t c = p[i];
            if (c == u'\\') {
                ++i;
            } else if (inClass) {
                inClass = c != u']';
            } else if (c == u'[') {
                inClass = true;
            } else if (c == u'(' && (i + 1 >= p.size() || p[i + 1] != u'?')) {
                ++count;
            }
        }
        return count;
    }

    bool atEnd() const { return i_ >= p_.size(); }
    // Gives 0 past the end, so callers can look ahead without a bounds check. A 0 may also be a
    // real unit of the pattern, hence the separate atEnd().
    char16_t peek(size_t ahead = 0) const {
        return i_ + ahead < p_.size() ? p_[i_ + ahead] : char16_t{0};
    }

    NodePtr parseDisjunction() {
        NodePtr first = parseAlternative();
        if (!first)
            return nullptr;
        // A lone alternative is returned as it is; an Alt node therefore has at least two kids.
        // "a|" gives a Char and an empty Seq.
        if (atEnd() || peek() != u'|')
            return first;
        NodePtr alt = makeNode(Node::Alt);
        alt->kids.push_back(std::move(first));
        while (!atEnd() && peek() == u'|') {
            ++i_;
            NodePtr next = parseAlternative();
            if (!next)
                return nullptr;
            alt->kids.push_back(std::move(next));
        }
        return alt;
    }

    NodePtr parseAlternative() {
        NodePtr seq = makeNode(Node::Seq);
        // A ")" is left unconsumed for parseGroup, or for parse() to reject.
        while (!atEnd() && peek() != u'|' && peek() != u')') {
            NodePtr term = parseTerm();
            if (!term)
                return nullptr;
            seq->kids.push_back(std::move(term));
        }
        if (seq->kids.size() == 1)
            return std::move(seq->kids.front());
        return seq;
    }

    // Reads "{n}", "{n,}" or "{n,m}" at the current position without consuming it.
    bool bracedQuantifier(size_t at, int& min, int& max, size_t& length) const {
        // The outputs are meaningful only when the result is true. For "{2,5}" they are min 2, max
        // 5 and length 5; "{,5}" fails for want of a first number and is then read as plain
        // characters.
        size_t j = at + 1;
        auto number = [&](int& value) {
            size_t begin = j;
            long long v = 0;
            while (j < p_.size() && isDigit(p_[j])) {
                // Clamped at each digit, so a long number cannot overflow, and kept one below
                // kUnbounded so that a written limit is never mistaken for "no limit".
                v = std::min<long long>(v * 10 + (p_[j] - u'0'), kUnbounded - 1);
                ++j;
            }
            value = static_cast<int>(v);
            return j > begin;
        };
        if (!number(min))
            return false;
        max = min;
        if (j < p_.size() && p_[j] == u',') {
            ++j;
            if (!number(max))
                max = kUnbounded;
        }
        if (j >= p_.size() || p_[j] != u'}')
            return false;
        length = j + 1 - at;
        return true;
    }

    bool quantifierAhead() const {
        char16_t c = peek();
        int min, max;
        size_t length;
        return c == u'*' || c == u'+' || c == u'?' ||
               (c == u'{' && bracedQuantifier(i_, min, max, length));
    }

    NodePtr parseTerm() {
        char16_t c = peek();
        NodePtr assertion;
        if (c == u'^') {
            assertion = makeNode(Node::LineStart);
        } else if (c == u'$') {
            assertion = makeNode(Node::LineEnd);
        } else if (c == u'\\' && peek(1) == u'b') {
            assertion = makeNode(Node::WordBoundary);
            // Steps over the backslash; the shared step below takes the letter.
            ++i_;
        } else if (c == u'\\' && peek(1) == u'B') {
            assertion = makeNode(Node::NotWordBoundary);
            ++i_;
        }
        if (assertion) {
            ++i_;
            // A repeated assertion such as "^*" is a syntax error. Lookaheads are not affected,
            // since they are parsed as atoms and may be repeated.
            return quantifierAhead() ? nullptr : std::move(assertion);
        }
        if (quantifierAhead())
            return nullptr;  // nothing to repeat
        // Taken before the atom is parsed, so that the groups opened inside it can be told from
        // the earlier ones.
        int capBefore = groups_;
        NodePtr atom = parseAtom();
        if (!atom)
            return nullptr;
        return parseQuantifier(std::move(atom), capBefore);
    }

    NodePtr parseQuantifier(NodePtr atom, int capBefore) {
        int min, max;
        // The length of "*", "+" and "?"; a braced quantifier overwrites it.
        size_t length = 1;
        char16_t c = peek();
        if (c == u'*') {
            min = 0, max = kUnbounded;
        } else if (c == u'+') {
            min = 1, max = kUnbounded;
        } else if (c == u'?') {
            min = 0, max = 1;
        } else if (c == u'{' && bracedQuantifier(i_, min, max, length)) {
            if (min > max)
                return nullptr;
        } else {
            return atom;
        }
        i_ += length;
        NodePtr repeat = makeNode(Node::Repeat);
        repeat->min = min;
        repeat->max = max;
        if (peek() == u'?' && !atEnd()) {
            repeat->greedy = false;
            ++i_;
        }
        if (quantifierAhead())
            return nullptr;  // a quantifier cannot follow a quantifier
        // Half-open range of the capture indexes inside the atom. In "(a)((b)c)*" one group
        // precedes the repeated atom and three are open after it, giving 2 to 4, that is groups 2
        // and 3. An atom without groups gives an empty range.
        repeat->capFrom = capBefore + 1;
        repeat->capTo = groups_ + 1;
        repeat->kids.push_back(std::move(atom));
        return repeat;
    }

    NodePtr parseAtom() {
        // Needs a unit to read: parseAlternative has ruled out the end, "|" and ")", and parseTerm
        // has dealt with "^", "$" and stray quantifiers.
        char16_t c = p_[i_];
        switch (c) {
            case u'.':
                ++i_;
                return makeNode(Node::Any);
            case u'(':
                return parseGroup();
            case u'[':
                return parseClass();
            case u'\\':
                return parseAtomEscape();
            default:  // also "]", "}" and a "{" that starts no quantifier: plain characters
                ++i_;
                return makeChar(c);
        }
    }

    NodePtr parseGroup() {
        // Non-capturing groups and lookaheads count too. The depth is not restored on the error
        // returns, which is harmless because an error ends the parse.
        if (++depth_ > kMaxNesting)
            return nullptr;
        ++i_;
        NodePtr group;
        if (peek() == u'?') {
            char16_t kind = peek(1);
            if (kind == u':') {
                group = makeNode(Node::Group);
            } else if (kind == u'=' || kind == u'!') {
                group = makeNode(Node::Look);
                group->negative = kind == u'!';
            } else {
                return nullptr;
            }
            i_ += 2;
        } else {
            group = makeNode(Node::Group);
            // Numbered before the body is parsed, so indexes follow the order of the opening
            // parentheses: in "((a)b)" the outer group is 1 and the inner one 2.
            group->index = ++groups_;
        }
        NodePtr body = parseDisjunction();
        if (!body || atEnd() || peek() != u')')
            return nullptr;
        ++i_;
        --depth_;
        group->kids.push_back(std::move(body));
        return group;
    }

    NodePtr classNode(CharSet set, bool negated) {
        // Case folding and negation go into the set itself, so the node carries no flag for them.
        // program_.ignoreCase must be set before parsing starts.
        set.finish(program_.ignoreCase, negated);
        program_.classes.push_back(std::move(set));
        NodePtr node = makeNode(Node::Class);
        node->index = static_cast<int>(program_.classes.size() - 1);
        return node;
    }

    // An escape inside or outside a class that stands for one character. Returns false when the
    // escape is not of that kind.
    bool characterEscape(bool inClass, char16_t& out) {
        // Expects the cursor on the unit after the backslash. A false result leaves it there; a
        // true one moves it past the escape, except for "\c" without a letter.
        char16_t c = p_[i_];
        switch (c) {
            case u't':
                out = u'\t';
                break;
            case u'n':
                out = u'\n';
                break;
            case u'v':
                out = u'\v';
                break;
            case u'f':
                out = u'\f';
                break;
            case u'r':
                out = u'\r';
                break;
            case u'x':
            case u'u': {
                size_t digits = c == u'x' ? 2 : 4;
                int value = 0;
                for (size_t k = 1; k <= digits; ++k) {
                    // The end of the pattern reads as 0, which is no hex digit, so a cut-off
                    // escape fails here as well. "\x41" gives 4 * 16 + 1 = 65, "A"; "\x4" gives
                    // "x", and the "4" is read next as a plain character.
                    int h = hexValue(peek(k));
                    if (h < 0) {
                        out = c;  // not a complete escape: the letter itself
                        ++i_;
                        return true;
                    }
                    value = value * 16 + h;
                }
                out = static_cast<char16_t>(value);
                i_ += digits + 1;
                return true;
            }
            case u'c': {
                char16_t letter = peek(1);
                if ((letter >= u'a' && letter <= u'z') || (letter >= u'A' && letter <= u'Z')) {
                    // Upper and lower case give the same control character: "J" (74) and "j" (106)
                    // both leave 10, a line feed.
                    out = letter % 32;
                    i_ += 2;
                    return true;
                }
                out = u'\\';  // "\c" without a letter is a backslash followed by "c"
                return true;
            }
            case u'b':
                if (!inClass)
                    return false;
                out = u'\b';
                break;
            default:
                if (isDigit(c)) {  // not a back-reference: an octal escape
                    out = octal();
                    return true;
                }
                if (c == u'd' || c == u'D' || c == u'w' || c == u'W' || c == u's' || c == u'S')
                    return false;
                out = c;  // an escaped character stands for itself
                break;
        }
        ++i_;
        return true;
    }

    // Up to three octal digits, at most 0377; "\8" and "\9" are the digits themselves.
    char16_t octal() {
        if (p_[i_] > u'7')
            return p_[i_++];
        int value = 0;
        for (int k = 0; k < 3 && !atEnd() && p_[i_] >= u'0' && p_[i_] <= u'7'; ++k) {
            int next = value * 8 + (p_[i_] - u'0');
            // Stops before the digit that would pass 255 and leaves it in the pattern: "\400" is
            // character 32 followed by a plain "0", while "\101" is 65, "A".
            if (next > 0377)
                break;
            value = next;
            ++i_;
        }
        return static_cast<char16_t>(value);
    }

    NodePtr parseAtomEscape() {
        ++i_;
        if (atEnd())
            return nullptr;  // a lone backslash ends the pattern
        char16_t c = p_[i_];
        if (c == u'd' || c == u'D' || c == u'w' || c == u'W' || c == u's' || c == u'S') {
            ++i_;
            CharSet set;
            set.addEscape(c);
            return classNode(std::move(set), false);
        }
        if (isDigit(c) && c != u'0') {
            int one = c - u'0';
            int two = isDigit(peek(1)) ? one * 10 + (peek(1) - u'0') : 0;
            // The longer number wins if that group exists. "\12" is group 12 given twelve groups,
            // group 1 followed by "2" given three, and octal 10 given none. The total covers the
            // whole pattern, so a reference may precede its group.
            if (two > 0 && two <= totalGroups_) {
                i_ += 2;
                return backRef(two);
            }
            if (one <= totalGroups_) {
                ++i_;
                return backRef(one);
            }
        }
        char16_t out = 0;
        // The result can be ignored: the escapes it refuses, "\b" and the class letters, were
        // handled before this point.
        characterEscape(false, out);  // "\c" without a letter leaves the "c" to follow
        return makeChar(out);
    }

    NodePtr backRef(int group) {
        NodePtr node = makeNode(Node::BackRef);
        node->index = group;
        return node;
    }

    // One member of a class: a character (returns true) or a class escape added to `set`.
    bool classAtom(CharSet& set, char16_t& out, bool& isChar) {
        char16_t c = p_[i_];
        if (c != u'\\') {
            ++i_;
            out = c;
            isChar = true;
            return true;
        }
        // False is returned only when the pattern ends right after the backslash; `isChar` tells
        // the two kinds of member apart. Digits are octal here, never back-references, so "[\1]"
        // holds character 1.
        ++i_;
        if (atEnd())
            return false;
        c = p_[i_];
        if (c == u'd' || c == u'D' || c == u'w' || c == u'W' || c == u's' || c == u'S') {
            ++i_;
            set.addEscape(c);
            isChar = false;
            return true;
        }
        characterEscape(true, out);
        isChar = true;
        return true;
    }

    NodePtr parseClass() {
        ++i_;
        bool negated = false;
        if (peek() == u'^' && !atEnd()) {
            negated = true;
            ++i_;
        }
        CharSet set;
        while (true) {
            if (atEnd())
                return nullptr;
            // Closes the class even as its first member: "[]" is an empty set and "[^]" its
            // complement.
            if (p_[i_] == u']') {
                ++i_;
                break;
            }
            char16_t from = 0;
            bool fromIsChar;
            if (!classAtom(set, from, fromIsChar))
                return nullptr;
            // A "-" just before "]" starts no range; the next round reads it as a plain member, as
            // in "[a-]".
            if (peek() == u'-' && i_ + 1 < p_.size() && p_[i_ + 1] != u']') {
                ++i_;
                char16_t to = 0;
                bool toIsChar;
                if (!classAtom(set, to, toIsChar))
                    return nullptr;
                if (fromIsChar && toIsChar) {
                    if (from > to)
                        return nullptr;
                    set.addRange(from, to);
                } else {  // a class escape at either end: the "-" is a plain member
                    // The class escape is already in the set, added by classAtom, so just the
                    // character end and the "-" remain: "[\w-z]" holds "\w", "z" and "-".
                    if (fromIsChar)
                        set.add(from);
                    if (toIsChar)
                        set.add(to);
                    set.add(u'-');
                }
            } else if (fromIsChar) {
                set.add(from);
            }
        }
        return classNode(std::move(set), negated);
    }

    std::u16string_view p_;
    Program& program_;
    size_t i_ = 0;
    int depth_ = 0;
    // Capturing groups opened so far, which is also the index of the latest one; totalGroups_ is
    // fixed from the start.
    int groups_ = 0;
    int totalGroups_;
};

}  // namespace

// Returns null on a syntax error, in which case `program` may be partly filled and should not be
// used.
NodePtr parsePattern(std::u16string_view pattern, Program& program) {
    return Parser(pattern, program).parse();
}

}  // namespace vextral::regex
