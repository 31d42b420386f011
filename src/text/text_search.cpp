#include "text/text_search.h"

#include "text/gbk.h"

namespace vextral {
namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `part` matches the text from `at` on, character by character.
bool matchesAt(std::string_view text, std::size_t at, std::string_view part) {
    std::size_t i = at;
    for (std::size_t j = 0; j < part.size();) {
        if (i >= text.size()) {
            return false;
        }
        const std::size_t length = gbkCharLength(text, i);
        if (length != gbkCharLength(part, j)) {
            return false;
        }
        if (length == 1 ? lowerAscii(text[i]) != lowerAscii(part[j])
                        : text.substr(i, 2) != part.substr(j, 2)) {
            return false;
        }
        i += length;
        j += length;
    }
    return true;
}

}  // namespace

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    if (part.empty()) {
        return true;
    }
    // A match starts with the part's first byte (its letter in either case): other places are
    // passed over without comparing characters.
    const char first = lowerAscii(part.front());
    for (std::size_t at = 0; at < text.size(); at += gbkCharLength(text, at)) {
        if (lowerAscii(text[at]) == first && matchesAt(text, at, part)) {
            return true;
        }
    }
    return false;
}

}  // namespace vextral
