/*
 * Scans an icon file's directory once, returning at the first exact width and otherwise falling
 * back on two candidates kept along the way; only widths are compared.
 */
#include "tray/icon_directory.h"

#include <cstddef>

namespace vextral {

int iconImageForSize(std::span<const unsigned char> iconFile, int size) {
    // Header: reserved 0, type 1 (icon), image count; then 16-byte directory entries whose first
    // byte is the width (0 for 256).
    if (iconFile.size() < 6 || iconFile[0] != 0 || iconFile[1] != 0 || iconFile[2] != 1 ||
        iconFile[3] != 0) {
        return -1;
    }
    const int count = iconFile[4] | (iconFile[5] << 8);
    int larger = -1;
    int largerWidth = 0;
    int largest = -1;
    int largestWidth = 0;
    for (int index = 0; index < count; ++index) {
        const std::size_t entry = 6 + 16 * static_cast<std::size_t>(index);
        // A count larger than the file holds ends the scan here, and the whole entries before it
        // still compete.
        if (entry + 16 > iconFile.size()) {
            break;
        }
        const int width = iconFile[entry] == 0 ? 256 : iconFile[entry];
        if (width == size) {
            return index;
        }
        if (width > size && (larger < 0 || width < largerWidth)) {
            larger = index;
            largerWidth = width;
        }
        if (largest < 0 || width > largestWidth) {
            largest = index;
            largestWidth = width;
        }
    }
    // With widths 16, 32 and 48, size 24 gives the 32 and size 64 the 48; without entries this is
    // -1.
    return larger >= 0 ? larger : largest;
}

}  // namespace vextral
