/*
 * Picks the status text and the redirect target out of raw response headers by fixed offsets.
 */
#include "http/response_headers.h"

#include "http/http_text.h"

namespace vextral {

std::string statusFromRawHeaders(std::string_view rawHeaders) {
    if (rawHeaders.size() <= 9)
        return {};
    std::string_view rest = rawHeaders.substr(9);
    return std::string(rest.substr(0, rest.find("\r\n")));
}

std::optional<std::string> locationFromRawHeaders(std::string_view rawHeaders) {
    std::optional<std::string> location;
    for (const std::string& line : splitCrLf(rawHeaders)) {
        // Searching just the first 10 characters means a match can only sit at offset 0. Later
        // matches overwrite earlier ones.
        if (findNoCase(std::string_view(line).substr(0, 10), "Location: ") == 0)
            location = line.substr(10);
    }
    return location;
}

}  // namespace vextral
