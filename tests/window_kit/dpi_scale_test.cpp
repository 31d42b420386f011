#include "window_kit/dpi_scale.h"

#include <gtest/gtest.h>

namespace vextral {
namespace {

TEST(DpiScale, LengthsGrowWithTheDpiRoundedAsMulDivRounds) {
    const struct {
        int value, dpi, expected;
    } cases[] = {
        // 96 DPI keeps every number, including the form's negative place.
        {0, 96, 0},
        {225, 96, 225},
        {-1, 96, -1},
        {302, 96, 302},
        // 125%: 12.5 rounds up, -1.25 to -1.
        {10, 120, 13},
        {-1, 120, -1},
        {16, 120, 20},
        // 150%: halves go away from zero.
        {27, 144, 41},
        {5, 144, 8},
        {-1, 144, -2},
        {-3, 144, -5},
        {225, 144, 338},
        {48, 144, 72},
        // 200% and 175%.
        {16, 192, 32},
        {-12, 192, -24},
        {302, 168, 529},
        // A DPI of 0 or less counts as 96.
        {37, 0, 37},
        {37, -144, 37},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scaleForDpi(c.value, c.dpi), c.expected) << c.value << " at " << c.dpi;
    }
}

TEST(DpiScale, BetweenTwoDpisAndLargeNumbers) {
    EXPECT_EQ(scaleBetweenDpis(-12, 96, 144), -18);
    EXPECT_EQ(scaleBetweenDpis(-18, 144, 96), -12);
    EXPECT_EQ(scaleBetweenDpis(15, 120, 144), 18);
    EXPECT_EQ(scaleBetweenDpis(7, 144, 144), 7);
    // No overflow of the product for screen coordinates times a high DPI.
    EXPECT_EQ(scaleBetweenDpis(2'000'000'000, 480, 96), 400'000'000);
    EXPECT_EQ(scaleBetweenDpis(400'000'000, 96, 480), 2'000'000'000);
}

TEST(DpiScale, RectsScaleTheirPlaceAndSizeEachFromTheForm) {
    EXPECT_EQ(scaleForDpi(PixelRect{12, 32, 194, 27}, 96), (PixelRect{12, 32, 194, 27}));
    EXPECT_EQ(scaleForDpi(PixelRect{12, 32, 194, 27}, 144), (PixelRect{18, 48, 291, 41}));
    EXPECT_EQ(scaleForDpi(PixelRect{-1, 248, 36, 24}, 144), (PixelRect{-2, 372, 54, 36}));
    // Two 16-pixel glyphs at different places keep one size.
    EXPECT_EQ(scaleForDpi(PixelRect{190, 13, 16, 16}, 120).width,
              scaleForDpi(PixelRect{52, 12, 16, 16}, 120).width);
}

TEST(DpiScale, DoubleSizePicturesAboveOneAndAQuarter) {
    const struct {
        int dpi, scale;
    } cases[] = {{96, 1}, {120, 1}, {121, 2}, {144, 2}, {192, 2}, {288, 2}, {0, 1}, {72, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(pictureScaleForDpi(c.dpi), c.scale) << c.dpi;
    }
}

}  // namespace
}  // namespace vextral
