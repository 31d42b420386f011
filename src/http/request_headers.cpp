/*
 * Builds the header text of outgoing requests for two HTTP clients. In both, the caller's headers
 * come first, then the default lines whose marker the text does not yet contain, and names are
 * normalised last if asked. The API text then goes through dropKeepAlive and takes its cookies,
 * while a request-object text can be cut into pairs by requestObjectHeaderPairs. No function keeps
 * state between calls.
 */
#include "http/request_headers.h"

#include "http/http_method.h"
#include "http/http_text.h"

namespace vextral {
namespace {

// One row of a default table: `line` is appended with its own CR LF when `marker` is absent. Both
// are views, so the strings behind them must outlive the table.
struct DefaultHeader {
    std::string_view marker;
    std::string_view line;
    bool postOnly;
};

char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The dash itself is left alone but marks the character after it as the start of a piece. Letters
// inside a piece keep their case.
std::string capitalizeName(std::string_view name) {
    std::string result(name);
    bool pieceStart = true;
    for (char& c : result) {
        if (pieceStart)
            c = asciiUpper(c);
        pieceStart = c == '-';
    }
    return result;
}

// The API client's rule against a second keep-alive line: when the first line that begins with
// "Connection" has the value "keep-alive" (the text after its last "Connection: "), every
// "Connection: keep-alive" line ended by CR LF goes.
std::string dropKeepAlive(std::string text) {
    if (text.find("Connection") == std::string::npos)
        return text;
    for (const std::string& line : splitCrLf(text)) {
        // The first such line decides alone, letter case counting: after "Connection: close" a
        // later keep-alive line stays too.
        if (!line.starts_with("Connection"))
            continue;
        // 12 is the length of "Connection: ", so the substring starts at the value.
        size_t valueAt = line.rfind("Connection: ");
        if (valueAt != std::string::npos && line.substr(valueAt + 12) == "keep-alive")
            return removeAll(text, "Connection: keep-alive\r\n");
        return text;
    }
    return text;
}

// Only the first colon separates, so "Host: a:80" gives "Host" and "a:80". A line without a colon
// gives two empty strings, which callers recognise by the empty name.
std::pair<std::string, std::string> splitHeaderLine(std::string_view line) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return {};
    return {trimSpaces(line.substr(0, colon)), trimSpaces(line.substr(colon + 1))};
}

}  // namespace

std::string normalizeHeaderNames(std::string_view headerText) {
    std::string result;
    bool first = true;
    for (const std::string& line : splitCrLf(headerText)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // The separator goes before each kept line except the first, so a dropped line leaves no
        // blank line behind.
        if (!first)
            result += "\r\n";
        first = false;
        result += capitalizeName(std::string_view(line).substr(0, colon));
        result += std::string_view(line).substr(colon);
    }
    return result;
}

std::string buildApiRequestHeaders(std::string_view headers, int method, std::string_view cookies,
                                   bool addDefaultHeaders, bool normalizeHeaders) {
    static constexpr DefaultHeader defaults[] = {
        {"User-Agent: ",
         "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n",
         false},
        {"Accept: ", "Accept: text/html, application/xhtml+xml, */*\r\n", false},
        {"Accept-Encoding: ", "Accept-Encoding: identity\r\n", false},
        {"Accept-Language: ", "Accept-Language: zh-cn\r\n", false},
        {"Content-Type:", "Content-Type: application/x-www-form-urlencoded\r\n", true},
        {"Cache-Control: ", "Cache-Control: no-cache\r\n", false},
    };
    std::string text(headers);
    if (!text.empty())
        text += "\r\n";
    if (addDefaultHeaders) {
        for (const DefaultHeader& header : defaults) {
            // A form content type describes a body, so it is added for POST alone.
            if (header.postOnly && method != kMethodPost)
                continue;
            // The marker's colon keeps similar names apart: "Accept-Encoding: gzip" does not
            // contain "Accept: ", so the Accept default is still added.
            if (!containsNoCase(text, header.marker))
                text += header.line;
        }
    }
    if (normalizeHeaders)
        text = normalizeHeaderNames(text);
    text = dropKeepAlive(std::move(text));
    // A Cookie line among the caller's headers wins over `cookies`. This step follows
    // normalisation, so the cookie text goes in exactly as given.
    if (!containsNoCase(text, "Cookie:") && !cookies.empty()) {
        text += "\r\n";
        // `cookies` may bring its own "Cookie:" name; a second one would become part of the value.
        if (!containsNoCase(cookies, "Cookie:"))
            text += "Cookie: ";
        text += cookies;
        text += "\r\n";
    }
    return text;
}

std::string buildRequestObjectHeaders(std::string_view headers, std::string_view url, int method,
                                      bool addDefaultHeaders, bool normalizeHeaders) {
    std::string text(headers);
    if (addDefaultHeaders) {
        // Needs a named string that lives until the loop ends, because the table below only holds
        // a view of it.
        const std::string referer = "\r\nReferer: " + std::string(url);
        // Here CR LF leads each line, so it also closes the caller's last line. With empty
        // `headers` the text starts with CR LF; normalising and requestObjectHeaderPairs both drop
        // that empty line.
        const DefaultHeader defaults[] = {
            {"Accept:", "\r\nAccept: */*", false},
            {"Referer:", referer, false},
            {"Accept-Language:", "\r\nAccept-Language: zh-cn", false},
            {"User-Agent:", "\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)",
             false},
            {"Content-Type:", "\r\nContent-Type: application/x-www-form-urlencoded", true},
        };
        for (const DefaultHeader& header : defaults) {
            if (header.postOnly && method != kMethodPost)
                continue;
            if (!containsNoCase(text, header.marker))
                text += header.line;
        }
    }
    return normalizeHeaders ? normalizeHeaderNames(text) : text;
}

std::vector<std::pair<std::string, std::string>> requestObjectHeaderPairs(
    std::string_view headerText) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (headerText.find("\r\n") == std::string_view::npos) {
        auto pair = splitHeaderLine(headerText);
        if (!pair.first.empty())
            pairs.push_back(std::move(pair));
        return pairs;
    }
    for (const std::string& line : splitCrLf(headerText)) {
        if (line.empty())
            continue;
        auto pair = splitHeaderLine(line);
        if (pair.first.empty())
            continue;  // the object refuses a header without a name
        // Compared after trimming, with letter case counting.
        if (pair.first == "Connection" && pair.second == "keep-alive")
            continue;
        pairs.push_back(std::move(pair));
    }
    return pairs;
}

}  // namespace vextral
