#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vextral {

// The largest response body either HTTP client accepts: 8 MiB, far more than any server list,
// peer list or version reply. A larger body fails the fetch like a broken connection, before it
// can exhaust the address space of the 32-bit process.
inline constexpr std::size_t kResponseBodyLimit = std::size_t{8} * 1024 * 1024;

// Whether a body that holds `held` bytes stays within the limit when `more` bytes are added.
bool fitsBodyLimit(std::size_t held, std::size_t more);

// Grows `body` by `more` bytes (of no particular value) and gives where they start; nothing, with
// the body unchanged, when it would grow past the limit. The room the body holds stays within the
// limit too: a string that doubles its room as it grows would reach twice the limit.
char* growBody(std::string& body, std::size_t more);

// Whether a response's Content-Length (the header's value; empty when there is none) announces a
// body past the limit, so that the fetch can fail before the body arrives. A response to HEAD, and
// one with the status 1xx, 204 or 304, has no body whatever it announces; a value that is no
// decimal number announces nothing (the body then counts as it arrives).
bool announcesBodyPastLimit(std::string_view contentLength, int method, int status);

}  // namespace vextral
