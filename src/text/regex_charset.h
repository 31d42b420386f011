#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace vextral::regex {

// Simple case mapping of the characters the dialect folds when matching ignores case: ASCII,
// Latin-1, Latin Extended-A, Greek, Cyrillic, Roman numerals and the full-width Latin letters.
// Returns the character itself when it has no other case.
char16_t toLowerCase(char16_t c);
char16_t toUpperCase(char16_t c);
inline char16_t otherCase(char16_t c) {
    char16_t lower = toLowerCase(c);
    return lower != c ? lower : toUpperCase(c);
}

inline bool isWordChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_';
}

// A set of UTF-16 code units: a bitmap below 256, sorted ranges above.
class CharSet {
  public:
    void addRange(char16_t from, char16_t to);
    void add(char16_t c) { addRange(c, c); }
    void addAll(const CharSet& other);
    // The class escapes \d \w \s and their complements \D \W \S.
    void addEscape(char16_t letter);
    // Finishes the set: merges ranges, folds case when asked, applies negation.
    void finish(bool ignoreCase, bool negated);

    bool contains(char16_t c) const {
        if (c < 256)
            return (low_[c >> 6] >> (c & 63)) & 1;
        return negated_ != containsHigh(c, true);
    }
    bool empty() const;

  private:
    bool rawContains(char16_t c) const;
    bool containsHigh(char16_t c, bool fold) const;

    std::vector<std::pair<char16_t, char16_t>> ranges_;
    uint64_t low_[4] = {0, 0, 0, 0};
    bool negated_ = false;
    bool ignoreCase_ = false;
};

}  // namespace vextral::regex
