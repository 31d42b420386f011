/*
 * Holds decodePng to two promises: four whole pictures must come back with the expected width,
 * height and four bytes per pixel, and five broken or foreign inputs must come back as an empty
 * optional. Both tests take their bytes from pictureBytes, which gives an empty vector when a file
 * cannot be opened, so they assert on the byte count before relying on it. The alpha helpers read
 * the decoded bytes directly.
 */
#include "window_kit/png_decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "picture_files.h"

namespace vextral {
namespace {

using testing::pictureBytes;

// The alpha of the pixel at (x, y).
int alphaAt(const RgbaPicture& picture, int x, int y) {
    // The caller keeps x and y inside the picture, as the index is not checked. In a picture 16
    // pixels wide, (2, 1) is pixel 18, so its alpha is byte 18 * 4 + 3 = 75.
    return picture.pixels[(static_cast<std::size_t>(y) * picture.width + x) * 4 + 3];
}

int highestAlpha(const RgbaPicture& picture) {
    int highest = 0;
    for (std::size_t i = 3; i < picture.pixels.size(); i += 4) {
        highest = std::max(highest, static_cast<int>(picture.pixels[i]));
    }
    return highest;
}

TEST(PngDecode, TheProgramsPicturesDecodeToTheirSizeWithTheirTransparency) {
    struct Case {
        const char* name;
        int width;
        int height;
    };
    for (const Case& picture : {Case{"busy_frames.png", 128, 16}, Case{"start_idle.png", 48, 48},
                                Case{"start_idle@2x.png", 96, 96}, Case{"tip.png", 16, 16}}) {
        SCOPED_TRACE(picture.name);
        const std::vector<unsigned char> bytes = pictureBytes(picture.name);
        ASSERT_FALSE(bytes.empty());
        const std::optional<RgbaPicture> decoded = decodePng(bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->width, picture.width);
        EXPECT_EQ(decoded->height, picture.height);
        // An assertion that stops the test, because alphaAt below indexes by width and would read
        // past a shorter buffer.
        ASSERT_EQ(decoded->pixels.size(),
                  static_cast<std::size_t>(decoded->width) * decoded->height * 4);
        // Round shapes on a clear ground: the corner is clear, the shapes are opaque.
        EXPECT_EQ(alphaAt(*decoded, 0, 0), 0);
        EXPECT_EQ(highestAlpha(*decoded), 255);
    }
}

TEST(PngDecode, WhatIsNoWholePngPictureDecodesToNothing) {
    const std::vector<unsigned char> png = pictureBytes("start_idle.png");
    ASSERT_GT(png.size(), 100u);
    std::vector<unsigned char> corrupted = png;
    // Damages the middle and leaves the first 60 and last 20 bytes whole. The size check above
    // keeps the unsigned subtraction from wrapping round.
    for (std::size_t i = 60; i < corrupted.size() - 20; ++i) {
        corrupted[i] = static_cast<unsigned char>(corrupted[i] ^ 0x5a);
    }
    const std::vector<unsigned char> tooShort(png.begin(), png.begin() + png.size() / 2);
    // Eight bytes are just the PNG signature, with no chunk after it.
    const std::vector<unsigned char> headerOnly(png.begin(), png.begin() + 8);
    const std::string bitmapText = "BM not a PNG picture at all";
    const std::vector<unsigned char> bitmap(bitmapText.begin(), bitmapText.end());
    const std::vector<unsigned char> nothing;
    const std::vector<const std::vector<unsigned char>*> cases{&corrupted, &tooShort, &headerOnly,
                                                               &bitmap, &nothing};
    for (const std::vector<unsigned char>* bytes : cases) {
        EXPECT_FALSE(decodePng(*bytes).has_value()) << bytes->size() << " bytes";
    }
}

}  // namespace
}  // namespace vextral
