/*
 * Turns PNG bytes into alpha icons: the decoder gives RGBA rows, a frame's columns are copied into
 * a colour bitmap and a mask, and Windows builds the icon from the pair. LazyPicture puts this off
 * until a frame or the frame count is asked for, then keeps the icons until the scale changes. The
 * handles it gives out still belong to it, so a caller must neither destroy them nor use them
 * after a change of scale.
 */
#include "window_kit/png_picture_win.h"

#include <cstdint>
#include <span>

#include "core/resource_bytes_win.h"
#include "res/resource_ids.h"
#include "window_kit/png_decode.h"

namespace vextral {
namespace {

inline void deleteBitmap(HBITMAP bitmap) {
    DeleteObject(bitmap);
}
using UniqueBitmap = UniqueWinHandle<HBITMAP, &deleteBitmap>;

// The columns [left, left + width) of the picture as an icon with alpha: a 32-bit colour bitmap
// (blue, green, red, alpha) and a mask that marks the fully transparent pixels, for whatever
// draws icons without alpha.
UniqueIcon iconFromColumns(const RgbaPicture& picture, int left, int width) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -picture.height;  // top row first, as decoded
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The pixel memory behind bits belongs to this bitmap, so color must stay alive while the loop
    // writes.
    const UniqueBitmap color(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!color || !bits) {
        return nullptr;
    }
    // Mask rows are padded to 16 bits; a set bit is a transparent pixel.
    const int maskRowBytes = (width + 15) / 16 * 2;
    // All pixels start as opaque. A row of 17 pixels takes (17 + 15) / 16 * 2 = 4 bytes.
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(maskRowBytes) * picture.height, 0);
    auto* out = static_cast<std::uint8_t*>(bits);
    for (int y = 0; y < picture.height; ++y) {
        // The source is found again for each row because a frame may be narrower than the picture;
        // out simply runs on, as 32-bit bitmap rows have no padding.
        const std::uint8_t* in =
            picture.pixels.data() + (static_cast<std::size_t>(y) * picture.width + left) * 4;
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
            if (in[3] == 0) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1 of
                // its row.
                mask[static_cast<std::size_t>(y) * maskRowBytes + x / 8] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    const UniqueBitmap maskBitmap(CreateBitmap(width, picture.height, 1, 1, mask.data()));
    if (!maskBitmap) {
        return nullptr;
    }
    // TRUE makes an icon, not a cursor, so the two hotspot zeros are ignored.
    ICONINFO icon{TRUE, 0, 0, maskBitmap.get(), color.get()};
    return UniqueIcon(CreateIconIndirect(&icon));  // the icon keeps copies of both bitmaps
}

}  // namespace

std::vector<UniqueIcon> iconsFromPng(std::span<const unsigned char> png, int frameWidth) {
    std::vector<UniqueIcon> icons;
    const std::optional<RgbaPicture> picture = decodePng(png);
    if (!picture) {
        return icons;
    }
    const int step = frameWidth > 0 ? frameWidth : picture->width;
    // Only whole frames are cut: a picture 100 pixels wide with frames of 32 gives three and drops
    // the last 4 columns; one narrower than a frame gives none.
    for (int left = 0; left + step <= picture->width; left += step) {
        UniqueIcon icon = iconFromColumns(*picture, left, step);
        if (!icon) {
            // The frames made so far are kept, and stopping here leaves no gap in their numbering.
            break;
        }
        icons.push_back(std::move(icon));
    }
    return icons;
}

std::vector<UniqueIcon> iconsFromPngResource(int resourceId, int frameWidth) {
    return iconsFromPng(rcdataResource(resourceId), frameWidth);
}

UniqueIcon iconFromPngResource(int resourceId) {
    std::vector<UniqueIcon> icons = iconsFromPngResource(resourceId);
    return icons.empty() ? nullptr : std::move(icons.front());
}

// pictureResource reaches the double-size picture by adding one fixed offset, so a pair of ids
// that breaks this rule must stop the build.
static_assert(VEXTRAL_PNG_START_IDLE_2X == VEXTRAL_PNG_START_IDLE + VEXTRAL_PNG_2X_OFFSET &&
              VEXTRAL_PNG_START_IDLE_HOT_2X == VEXTRAL_PNG_START_IDLE_HOT + VEXTRAL_PNG_2X_OFFSET &&
              VEXTRAL_PNG_START_RUNNING_2X == VEXTRAL_PNG_START_RUNNING + VEXTRAL_PNG_2X_OFFSET &&
              VEXTRAL_PNG_START_RUNNING_HOT_2X ==
                  VEXTRAL_PNG_START_RUNNING_HOT + VEXTRAL_PNG_2X_OFFSET &&
              VEXTRAL_PNG_BUSY_FRAMES_2X == VEXTRAL_PNG_BUSY_FRAMES + VEXTRAL_PNG_2X_OFFSET &&
              VEXTRAL_PNG_CUSTOM_SERVERS_2X == VEXTRAL_PNG_CUSTOM_SERVERS + VEXTRAL_PNG_2X_OFFSET &&
              VEXTRAL_PNG_REFRESH_2X == VEXTRAL_PNG_REFRESH + VEXTRAL_PNG_2X_OFFSET &&
              VEXTRAL_PNG_PEERS_2X == VEXTRAL_PNG_PEERS + VEXTRAL_PNG_2X_OFFSET &&
              VEXTRAL_PNG_COPY_2X == VEXTRAL_PNG_COPY + VEXTRAL_PNG_2X_OFFSET &&
              VEXTRAL_PNG_EXTRA_PARAMS_2X == VEXTRAL_PNG_EXTRA_PARAMS + VEXTRAL_PNG_2X_OFFSET &&
              VEXTRAL_PNG_TIP_2X == VEXTRAL_PNG_TIP + VEXTRAL_PNG_2X_OFFSET &&
              VEXTRAL_PNG_SAVE_2X == VEXTRAL_PNG_SAVE + VEXTRAL_PNG_2X_OFFSET);

int pictureResource(int resourceId, int scale) {
    return scale >= 2 ? resourceId + VEXTRAL_PNG_2X_OFFSET : resourceId;
}

void LazyPicture::setScale(int scale) {
    // Setting the same scale again keeps the icons and the handles already given out.
    if (scale != scale_) {
        scale_ = scale;
        decoded_ = false;
        frames_.clear();
    }
}

void LazyPicture::decode() {
    if (!decoded_) {
        // Set before the attempt, so a picture that cannot be decoded is not tried again at every
        // draw, only after a change of scale.
        decoded_ = true;
        // The frame width grows with the picture, so the number of frames stays the same; a width
        // of 0 stays 0 and still means one frame.
        frames_ = iconsFromPngResource(pictureResource(resourceId_, scale_), frameWidth_ * scale_);
        if (frames_.empty() && scale_ != 1) {
            // Without the double-size picture, the 1x one stretched.
            frames_ = iconsFromPngResource(resourceId_, frameWidth_);
        }
    }
}

HICON LazyPicture::frame(std::size_t index) {
    decode();
    // The empty check must come first, since the remainder by a size of 0 is undefined.
    return frames_.empty() ? nullptr : frames_[index % frames_.size()].get();
}

std::size_t LazyPicture::frameCount() {
    decode();
    return frames_.size();
}

}  // namespace vextral
