/*
 * Scales lengths and rectangles between DPIs in whole numbers. The conversions share
 * scaleBetweenDpis, which replaces an unusable DPI before it multiplies or divides by it.
 */
#include "window_kit/dpi_scale.h"

#include <cstdint>

namespace vextral {
namespace {

int validDpi(int dpi) {
    return dpi > 0 ? dpi : kDefaultDpi;
}

}  // namespace

int scaleBetweenDpis(int value, int fromDpi, int toDpi) {
    const std::int64_t product = std::int64_t{value} * validDpi(toDpi);
    const std::int64_t divisor = validDpi(fromDpi);
    // Division cuts towards zero, so rounding uses the magnitude: 2 from 96 to 120 DPI gives (240
    // + 48) / 96 = 3, and -2 gives -3.
    const std::int64_t magnitude = ((product < 0 ? -product : product) + divisor / 2) / divisor;
    return static_cast<int>(product < 0 ? -magnitude : magnitude);
}

int scaleForDpi(int value, int dpi) {
    return scaleBetweenDpis(value, kDefaultDpi, dpi);
}

PixelRect scaleForDpi(PixelRect rect, int dpi) {
    return {scaleForDpi(rect.x, dpi), scaleForDpi(rect.y, dpi), scaleForDpi(rect.width, dpi),
            scaleForDpi(rect.height, dpi)};
}

int pictureScaleForDpi(int dpi) {
    // dpi / 96 > 1.25, in whole numbers.
    return validDpi(dpi) * 4 > kDefaultDpi * 5 ? 2 : 1;
}

}  // namespace vextral
