#pragma once

#include <cstddef>

namespace vextral {

// The largest response body either HTTP client accepts: 8 MiB. Every body the program asks for
// (server list, peer list, version reply) is a few kilobytes; a larger one fails the fetch like a
// broken connection, before it can exhaust the address space of the 32-bit process.
inline constexpr std::size_t kResponseBodyLimit = std::size_t{8} * 1024 * 1024;

// Whether a body that holds `held` bytes stays within the limit when `more` bytes are added.
bool fitsBodyLimit(std::size_t held, std::size_t more);

}  // namespace vextral
