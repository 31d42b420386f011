#pragma once

namespace vextral {

// The forms are laid out in pixels of a 96-DPI screen; on a denser screen every place, size and
// font height grows with the screen's DPI.
inline constexpr int kDefaultDpi = 96;

// value * toDpi / fromDpi, rounded to the nearest whole pixel with halves away from zero (as
// Windows' MulDiv rounds). A DPI of 0 or less counts as 96.
int scaleBetweenDpis(int value, int fromDpi, int toDpi);
// A length of the 96-DPI form at `dpi`.
int scaleForDpi(int value, int dpi);

struct PixelRect {
    int x, y, width, height;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};
// Place and size of the 96-DPI form at `dpi`. Width and height are scaled from the form's own
// numbers, so equal controls stay equal whatever their place.
PixelRect scaleForDpi(PixelRect rect, int dpi);

// The scale of the picture to draw from: 2 (the pictures drawn at double size) above 1.25 times
// the form's DPI, where shrinking a double-size picture looks sharper than enlarging the 1x one;
// else 1.
int pictureScaleForDpi(int dpi);

}  // namespace vextral
