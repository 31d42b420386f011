#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vextral {

// Reading the raw response headers (status line first, lines separated by CR LF).

// The status code and reason phrase: from the 10th character (after "HTTP/1.1 ") up to the first
// CR LF from there, such as "200 OK".
std::string statusFromRawHeaders(std::string_view rawHeaders);

// The value of the last line that begins with "Location: " (any letter case), if any.
std::optional<std::string> locationFromRawHeaders(std::string_view rawHeaders);

}  // namespace vextral
