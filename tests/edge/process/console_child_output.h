#pragma once

#include <cstddef>
#include <string>

namespace vextral::test {

// What the console child prints for "print N": N bytes of letters and line ends, so that a piece
// out of place shows.
inline std::string printedBytes(std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        bytes.push_back(i % 64 == 63 ? '\n' : static_cast<char>('a' + (i / 64) % 26));
    }
    return bytes;
}

}  // namespace vextral::test
