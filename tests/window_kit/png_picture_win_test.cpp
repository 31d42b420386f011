/*
 * Checks that iconsFromPng turns a PNG into Windows icons whose pixels match what decodePng gives
 * for the same bytes. An icon is read back through GDI into 32-bit colours and a mask, which the
 * frame test compares with the decoded picture pixel by pixel. The second test covers the call
 * without a frame width, which gives one icon, and the inputs that give none.
 */
#include "window_kit/png_picture_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture_files.h"
#include "window_kit/png_decode.h"

namespace vextral {
namespace {

using testing::pictureBytes;

// An icon's colour pixels (blue, green, red, alpha; top row first) and its mask bits.
struct IconPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> color;
    std::vector<std::uint8_t> mask;  // one byte per pixel: 1 where the mask is set
};

IconPixels pixelsOf(HICON icon) {
    ICONINFO info{};
    // GetIconInfo creates both bitmaps for the caller, so they have to be deleted before this
    // function returns.
    EXPECT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
    IconPixels pixels;
    pixels.width = bitmap.bmWidth;
    pixels.height = bitmap.bmHeight;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = pixels.width;
    // A negative height asks for the top row first. With a positive one GDI would deliver the
    // bottom row first, and the comparison by y would look at mirrored rows.
    format.bmiHeader.biHeight = -pixels.height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    pixels.color.resize(static_cast<std::size_t>(pixels.width) * pixels.height * 4);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, info.hbmColor, 0, pixels.height, pixels.color.data(), &format,
              DIB_RGB_COLORS);
    // The mask is read with the same 32-bit format as the colours, so it needs four bytes per
    // pixel too, although one byte of each four is enough to tell whether the bit is set.
    std::vector<std::uint8_t> mask(pixels.color.size());
    GetDIBits(screen, info.hbmMask, 0, pixels.height, mask.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    for (std::size_t i = 0; i < mask.size(); i += 4) {
        pixels.mask.push_back(mask[i] != 0 ? 1 : 0);  // a set mask bit reads back as white
    }
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return pixels;
}

TEST(PngPicture, FramesBecomeIconsWithThePicturesColoursAlphaAndMask) {
    const std::vector<unsigned char> png = pictureBytes("busy_frames.png");
    const std::optional<RgbaPicture> picture = decodePng(png);
    ASSERT_TRUE(picture.has_value());

    const std::vector<UniqueIcon> frames = iconsFromPng(png, 16);
    ASSERT_EQ(frames.size(), 8u);  // 128 pixels wide, frames of 16
    for (std::size_t frame = 0; frame < frames.size(); ++frame) {
        SCOPED_TRACE(frame);
        const IconPixels icon = pixelsOf(frames[frame].get());
        ASSERT_EQ(icon.width, 16);
        ASSERT_EQ(icon.height, 16);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Frames lie side by side in a picture 128 pixels wide. Pixel (2, 1) of frame 3 is
                // number 128 + 48 + 2 = 178, so its four bytes start at 712.
                const std::uint8_t* rgba =
                    &picture->pixels[(static_cast<std::size_t>(y) * 128 + frame * 16 + x) * 4];
                const std::uint8_t* bgra = &icon.color[(static_cast<std::size_t>(y) * 16 + x) * 4];
                // Blue and red change places between the two layouts; green and alpha keep theirs.
                ASSERT_EQ(bgra[0], rgba[2]) << x << "," << y;
                ASSERT_EQ(bgra[1], rgba[1]) << x << "," << y;
                ASSERT_EQ(bgra[2], rgba[0]) << x << "," << y;
                ASSERT_EQ(bgra[3], rgba[3]) << x << "," << y;
                // The mask is set just where alpha is 0. A pixel with alpha 1 already has a clear
                // mask bit, however faint it is.
                ASSERT_EQ(icon.mask[static_cast<std::size_t>(y) * 16 + x], rgba[3] == 0 ? 1 : 0)
                    << x << "," << y;
            }
        }
    }
}

TEST(PngPicture, OneIconForTheWholePictureAndNoneForWhatIsNoPicture) {
    const std::vector<UniqueIcon> whole = iconsFromPng(pictureBytes("start_idle.png"));
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(pixelsOf(whole.front().get()).width, 48);

    const std::vector<unsigned char> png = pictureBytes("start_idle.png");
    const std::vector<unsigned char> cut(png.begin(), png.begin() + png.size() / 2);
    EXPECT_TRUE(iconsFromPng(cut).empty());
    EXPECT_TRUE(iconsFromPng({}).empty());
    // Wider frames than the picture: no frame fits.
    EXPECT_TRUE(iconsFromPng(png, 64).empty());
}

}  // namespace
}  // namespace vextral
