#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vextral {

// A picture as 8-bit red, green, blue and alpha per pixel (alpha not premultiplied), row by row
// from the top.
struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes
};

// Decodes a PNG file's bytes; nothing when they are not a whole PNG picture.
std::optional<RgbaPicture> decodePng(std::span<const unsigned char> bytes);

}  // namespace vextral
