#include "window_kit/png_decode.h"

#include <climits>
#include <cstring>
#include <memory>

// Only the PNG decoder, reading from memory. The program's pictures are small: anything larger
// than this is refused before memory is taken for it.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 4096
#include <stb_image.h>

namespace vextral {
namespace {

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

std::optional<RgbaPicture> decodePng(std::span<const unsigned char> bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    int channelsInFile = 0;
    constexpr int kRgba = 4;
    const std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_from_memory(
        bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channelsInFile, kRgba));
    if (!pixels || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    RgbaPicture picture;
    picture.width = width;
    picture.height = height;
    const std::size_t size =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kRgba;
    picture.pixels.assign(pixels.get(), pixels.get() + size);
    return picture;
}

}  // namespace vextral
