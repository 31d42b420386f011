#include "tray/tray_icons.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vextral {
namespace {

std::uint32_t little(std::span<const unsigned char> bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | bytes[at + i];
    return value;
}

// Both files: an icon header with six directory entries, the small-icon sizes from 200% to 100%
// (48, 40, 32, 24, 20 and 16 pixels) at 32 bits per pixel, each pointing at a BMP image inside
// the file whose header repeats its size.
TEST(TrayIcons, HoldSix32BitImagesOfTheSmallIconSizes) {
    for (const auto& file : {idleTrayIcon(), runningTrayIcon()}) {
        ASSERT_GE(file.size(), 6u + 6 * 16);
        EXPECT_EQ(little(file, 0, 2), 0u);
        EXPECT_EQ(little(file, 2, 2), 1u);
        ASSERT_EQ(little(file, 4, 2), 6u);
        const unsigned sizes[] = {48, 40, 32, 24, 20, 16};
        for (int i = 0; i < 6; ++i) {
            const std::size_t entry = 6 + 16 * i;
            EXPECT_EQ(file[entry], sizes[i]);
            EXPECT_EQ(file[entry + 1], sizes[i]);
            EXPECT_EQ(little(file, entry + 6, 2), 32u);
            const std::uint32_t size = little(file, entry + 8, 4);
            const std::uint32_t offset = little(file, entry + 12, 4);
            ASSERT_LE(std::uint64_t{offset} + size, file.size());
            EXPECT_EQ(little(file, offset, 4), 40u);  // BITMAPINFOHEADER
            EXPECT_EQ(little(file, offset + 4, 4), sizes[i]);
            EXPECT_EQ(little(file, offset + 8, 4), 2 * sizes[i]);  // colour and mask rows
            EXPECT_EQ(little(file, offset + 14, 2), 32u);
        }
    }
    EXPECT_NE(std::vector<unsigned char>(idleTrayIcon().begin(), idleTrayIcon().end()),
              std::vector<unsigned char>(runningTrayIcon().begin(), runningTrayIcon().end()));
}

}  // namespace
}  // namespace vextral
