#pragma once

#include <span>

namespace vextral {

// The image of an icon file (ICO) to draw an icon of `size` pixels from: the one of that size,
// else the smallest larger one (shrinking keeps it sharp), else the largest. -1 when the bytes
// hold no icon directory or no image.
int iconImageForSize(std::span<const unsigned char> iconFile, int size);

}  // namespace vextral
