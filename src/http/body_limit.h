#pragma once

#include <cstddef>

namespace vextral {

// The largest response body either HTTP client accepts: 8 MiB, far more than any server list,
// peer list or version reply. A larger body fails the fetch like a broken connection, before it
// can exhaust the address space of the 32-bit process.
inline constexpr std::size_t kResponseBodyLimit = std::size_t{8} * 1024 * 1024;

// Whether a body that holds `held` bytes stays within the limit when `more` bytes are added.
bool fitsBodyLimit(std::size_t held, std::size_t more);

}  // namespace vextral
