/*
 * Gathers the cookies of a response's header lines into one text such as "a=1; b=2" and merges
 * such a text with an older one. collectCookies leaves "; " after each cookie, which
 * withoutTrailingSeparator takes off. mergeCookies splits both texts into items, joins them by
 * cookie name and writes them back with separators only in between.
 */
#include "http/cookie_text.h"

#include <algorithm>
#include <vector>

#include "http/http_text.h"

namespace vextral {
namespace {

std::vector<std::string> splitItems(std::string_view text) {
    std::vector<std::string> items;
    size_t at = 0;
    for (size_t found; (found = text.find("; ", at)) != std::string_view::npos;) {
        items.emplace_back(text.substr(at, found - at));
        at = found + 2;
    }
    if (at < text.size())
        items.emplace_back(text.substr(at));
    return items;
}

// Trimming takes the space from a closing "; ", and splitItems splits only at the full separator.
// Putting the space back makes "a=1;" give the item "a=1" instead of "a=1;".
std::string prepareForSplit(std::string_view text) {
    std::string trimmed = trimSpaces(text);
    if (trimmed.ends_with(';'))
        trimmed += ' ';
    return trimmed;
}

std::string cookieName(std::string_view item) {
    return trimSpaces(item.substr(0, item.find('=')));
}

// Keeps the name and value and drops the attributes: "Set-Cookie: a=1; Path=/" gives "a=1". The 11
// is the length of "Set-Cookie:".
std::string cookieOfLine(std::string_view line) {
    if (line.find(';') == std::string_view::npos)
        return trimSpaces(removeAllNoCase(line, "Set-Cookie:"));
    size_t marker = line.find("Set-Cookie:");
    size_t begin = marker == std::string_view::npos ? 0 : marker + 11;
    size_t end = line.find(';', begin);
    if (end == std::string_view::npos)
        end = line.size();
    return trimSpaces(line.substr(begin, end - begin));
}

}  // namespace

std::string collectCookies(std::string_view headerText) {
    std::string collected;
    for (const std::string& line : splitCrLf(headerText)) {
        size_t nameEnd = line.find(": ");
        if (nameEnd == std::string::npos ||
            std::string_view(line).substr(0, nameEnd) != "Set-Cookie")
            continue;
        collected += cookieOfLine(line);
        collected += "; ";
    }
    return collected;
}

std::string withoutTrailingSeparator(std::string text) {
    if (text.ends_with("; "))
        text.resize(text.size() - 2);
    return text;
}

std::string mergeCookies(std::string_view oldCookies, std::string_view newCookies) {
    std::vector<std::string> merged = splitItems(prepareForSplit(newCookies));
    // New cookies come first and win over old ones of the same name: old "a=1; b=2" with new "a=3"
    // gives "a=3; b=2".
    for (std::string& item : splitItems(prepareForSplit(oldCookies))) {
        const std::string name = cookieName(item);
        bool present = std::any_of(merged.begin(), merged.end(), [&](const std::string& existing) {
            return cookieName(existing) == name;
        });
        if (!present)
            merged.push_back(std::move(item));
    }
    // This has to follow the merge: a new "a=deleted" first keeps the old "a=1" out and then goes
    // itself. Removed earlier, it would let the old cookie back in.
    std::erase_if(merged, [](const std::string& item) { return item.ends_with("=deleted"); });
    // Whole items are compared here, not names, so two new cookies "a=1" and "a=2" both stay.
    std::vector<std::string> unique;
    for (std::string& item : merged) {
        if (std::find(unique.begin(), unique.end(), item) == unique.end())
            unique.push_back(std::move(item));
    }
    std::string result;
    for (size_t i = 0; i < unique.size(); ++i) {
        if (i > 0)
            result += "; ";
        result += unique[i];
    }
    return result;
}

std::string removeCookieMarkers(std::string_view cookies) {
    if (cookies.empty() || !containsNoCase(cookies, "Cookie:"))
        return std::string(cookies);
    return removeAllNoCase(cookies, "Cookie:");
}

}  // namespace vextral
