/*
 * Trims, searches, cuts and splits texts held as GBK bytes. The trimming and case-blind functions
 * step by gbkCharLength, so a second byte that looks like an ASCII letter never starts a match.
 * The exact removal and the line split compare plain bytes instead.
 */
#include "http/http_text.h"

#include "text/gbk.h"

namespace vextral {
namespace {

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `at` must not exceed text.size(), or the unsigned subtraction wraps and the loop reads past the
// end.
bool equalsNoCaseAt(std::string_view text, size_t at, std::string_view needle) {
    if (text.size() - at < needle.size())
        return false;
    for (size_t i = 0; i < needle.size(); ++i) {
        if (asciiLower(text[at + i]) != asciiLower(needle[i]))
            return false;
    }
    return true;
}

// Takes the ASCII space or GBK's two-byte full-width space.
bool isSpaceAt(std::string_view text, size_t at, size_t length) {
    return (length == 1 && text[at] == ' ') ||
           (length == 2 && text[at] == '\xA1' && text[at + 1] == '\xA1');
}

}  // namespace

std::string trimSpaces(std::string_view text) {
    // begin == text.size() means no non-space seen yet; all-space text leaves end at 0 and yields
    // "". For " a b " the scan ends with begin 1, end 4.
    size_t begin = text.size();
    size_t end = 0;
    for (size_t at = 0; at < text.size();) {
        size_t length = gbkCharLength(text, at);
        if (!isSpaceAt(text, at, length)) {
            if (begin == text.size())
                begin = at;
            end = at + length;
        }
        at += length;
    }
    return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
}

size_t findNoCase(std::string_view text, std::string_view needle) {
    if (needle.empty())
        return 0;
    for (size_t at = 0; at < text.size(); at += gbkCharLength(text, at)) {
        if (equalsNoCaseAt(text, at, needle))
            return at;
    }
    return std::string_view::npos;
}

bool containsNoCase(std::string_view text, std::string_view needle) {
    return findNoCase(text, needle) != std::string_view::npos;
}

std::string removeAllNoCase(std::string_view text, std::string_view needle) {
    if (needle.empty())
        return std::string(text);
    std::string result;
    size_t at = 0;
    while (at < text.size()) {
        if (equalsNoCaseAt(text, at, needle)) {
            // Skipped text is not joined up and searched again: taking "ab" out of "aabb" leaves
            // "ab".
            at += needle.size();
            continue;
        }
        size_t length = gbkCharLength(text, at);
        result.append(text.substr(at, length));
        at += length;
    }
    return result;
}

std::string removeAll(std::string_view text, std::string_view needle) {
    if (needle.empty())
        return std::string(text);
    std::string result;
    size_t at = 0;
    for (size_t found; (found = text.find(needle, at)) != std::string_view::npos;) {
        result.append(text.substr(at, found - at));
        at = found + needle.size();
    }
    result.append(text.substr(at));
    return result;
}

std::vector<std::string> splitCrLf(std::string_view text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t found; (found = text.find("\r\n", at)) != std::string_view::npos;) {
        lines.emplace_back(text.substr(at, found - at));
        at = found + 2;
    }
    // The rest is added even when empty: "a\r\n" gives "a" and "", and empty text gives one empty
    // line.
    lines.emplace_back(text.substr(at));
    return lines;
}

}  // namespace vextral
