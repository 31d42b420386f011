/*
 * Builds and queries sets of UTF-16 units for pattern matching, together with the case mapping
 * they fold by. Ranges are collected in any order, overlaps allowed; finish() then sorts and
 * merges them and fills a 256-bit table with folding and negation already applied. Lookups above
 * 255 search the merged ranges and fold and negate on the spot. So finish() has to run after the
 * last addition and before the first lookup.
 */
#include "text/regex_charset.h"

#include <algorithm>

namespace vextral::regex {
namespace {

// Blocks where upper and lower case sit at a fixed distance.
struct ShiftBlock {
    char16_t upperFrom, upperTo;
    int shift;
};
constexpr ShiftBlock kShiftBlocks[] = {
    {u'A', u'Z', 32},   {0xC0, 0xD6, 32},     {0xD8, 0xDE, 32},
    {0x391, 0x3A1, 32}, {0x3A3, 0x3A9, 32},   {0x400, 0x40F, 80},
    {0x410, 0x42F, 32}, {0x2160, 0x216F, 16}, {0xFF21, 0xFF3A, 32},
};

// Latin Extended-A: alternating pairs, upper case on the even or the odd code.
bool inPairBlock(char16_t c, bool& upperIsEven) {
    // U+0130, U+0131, U+0138, U+0149 and U+0178 are left out because their neighbour is not their
    // other case.
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
        upperIsEven = true;
        return true;
    }
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
        upperIsEven = false;
        return true;
    }
    return false;
}

}  // namespace

char16_t toLowerCase(char16_t c) {
    if (c < 128)
        return (c >= u'A' && c <= u'Z') ? c + 32 : c;
    for (const ShiftBlock& block : kShiftBlocks) {
        if (c >= block.upperFrom && c <= block.upperTo)
            return static_cast<char16_t>(c + block.shift);
    }
    bool upperIsEven;
    // U+0139 is odd in a block with odd upper case, so it maps to U+013A; U+013A itself fails the
    // test and stays.
    if (inPairBlock(c, upperIsEven) && ((c % 2 == 0) == upperIsEven))
        return c + 1;
    if (c == 0x178)
        return 0xFF;
    return c;
}

char16_t toUpperCase(char16_t c) {
    if (c < 128)
        return (c >= u'a' && c <= u'z') ? c - 32 : c;
    for (const ShiftBlock& block : kShiftBlocks) {
        // The lower-case block is the upper one moved by the shift: U+0450 lies in 0x400 + 80 to
        // 0x40F + 80 and maps to U+0400.
        if (c >= block.upperFrom + block.shift && c <= block.upperTo + block.shift)
            return static_cast<char16_t>(c - block.shift);
    }
    bool upperIsEven;
    if (inPairBlock(c, upperIsEven) && ((c % 2 == 0) != upperIsEven))
        return c - 1;
    if (c == 0xFF)
        return 0x178;
    return c;
}

void CharSet::addRange(char16_t from, char16_t to) {
    ranges_.emplace_back(from, to);
}

void CharSet::addAll(const CharSet& other) {
    ranges_.insert(ranges_.end(), other.ranges_.begin(), other.ranges_.end());
}

void CharSet::addEscape(char16_t letter) {
    CharSet positive;
    switch (letter) {
        case u'd':
        case u'D':
            positive.addRange(u'0', u'9');
            break;
        case u'w':
        case u'W':
            positive.addRange(u'0', u'9');
            positive.addRange(u'A', u'Z');
            // The underscore sits between Z and a, which keeps the list ascending as the
            // complement below needs.
            positive.addRange(u'_', u'_');
            positive.addRange(u'a', u'z');
            break;
        default:  // s, S: the white space the scripting engine documents, [ \f\n\r\t\v]
            positive.addRange(u'\t', u'\r');
            positive.addRange(u' ', u' ');
            break;
    }
    if (letter >= u'a') {
        addAll(positive);
        return;
    }
    // The complement of a sorted, disjoint list.
    char32_t next = 0;
    // For \D the single range 0x30-0x39 yields 0-0x2F here, and the rest from 0x3A is added after
    // the loop.
    for (auto [from, to] : positive.ranges_) {
        if (from > next)
            addRange(static_cast<char16_t>(next), static_cast<char16_t>(from - 1));
        next = static_cast<char32_t>(to) + 1;
    }
    if (next <= 0xFFFF)
        addRange(static_cast<char16_t>(next), 0xFFFF);
}

void CharSet::finish(bool ignoreCase, bool negated) {
    std::sort(ranges_.begin(), ranges_.end());
    std::vector<std::pair<char16_t, char16_t>> merged;
    for (auto range : ranges_) {
        // Touching ranges are joined as well as overlapping ones: a-f and g-k become a-k. The
        // result is disjoint, which lets rawContains() test a single range.
        if (!merged.empty() &&
            static_cast<char32_t>(range.first) <= static_cast<char32_t>(merged.back().second) + 1) {
            merged.back().second = std::max(merged.back().second, range.second);
        } else {
            merged.push_back(range);
        }
    }
    ranges_ = std::move(merged);
    ignoreCase_ = ignoreCase;
    negated_ = negated;
    for (int c = 0; c < 256; ++c) {
        // containsHigh() reads ignoreCase_ and the merged ranges, so both must be in place before
        // this loop.
        bool in = containsHigh(static_cast<char16_t>(c), true) != negated;
        if (in)
            low_[c >> 6] |= uint64_t{1} << (c & 63);
    }
}

bool CharSet::empty() const {
    if (negated_)
        return false;
    return ranges_.empty();
}

bool CharSet::rawContains(char16_t c) const {
    // The pair (c, 0xFFFF) sorts after the ranges that start at c, so the one before the result is
    // the last range starting at or below c.
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), std::make_pair(c, char16_t{0xFFFF}));
    if (it == ranges_.begin())
        return false;
    --it;
    return c >= it->first && c <= it->second;
}

bool CharSet::containsHigh(char16_t c, bool fold) const {
    if (rawContains(c))
        return true;
    if (!fold || !ignoreCase_)
        return false;
    // The set may hold either case, so both directions are tried: Q is found in a-z through its
    // lower case, q in A-Z through its upper.
    char16_t lower = toLowerCase(c);
    if (lower != c && rawContains(lower))
        return true;
    char16_t upper = toUpperCase(c);
    return upper != c && rawContains(upper);
}

}  // namespace vextral::regex
