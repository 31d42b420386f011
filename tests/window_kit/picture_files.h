#pragma once

// The program's PNG pictures as kept in src/res, for the picture tests.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vextral::testing {

inline std::vector<unsigned char> pictureBytes(const std::string& name) {
    std::ifstream in(std::string(VEXTRAL_PICTURES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vextral::testing
