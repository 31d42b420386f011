#pragma once

#include <windows.h>

#include <span>
#include <vector>

#include "core/unique_handle_win.h"

namespace vextral {

// Icons with alpha made from a PNG picture. The picture is cut into frames of frameWidth pixels
// from the left (one frame when frameWidth is 0 or the picture's width). Empty when the bytes are
// not a PNG picture.
std::vector<UniqueIcon> iconsFromPng(std::span<const unsigned char> png, int frameWidth = 0);
// The same for a PNG picture embedded as an RCDATA resource of this program; empty when the
// resource is missing.
std::vector<UniqueIcon> iconsFromPngResource(int resourceId, int frameWidth = 0);
UniqueIcon iconFromPngResource(int resourceId);

// The resource of a picture drawn at `scale` (1 or 2) times its size: each picture of the program
// is embedded once as drawn for 96 DPI and once drawn at double size.
int pictureResource(int resourceId, int scale);

// A picture of the program decoded when it is first drawn, so that the window shows without
// waiting for the decoder. UI thread only.
class LazyPicture {
  public:
    // frameWidth is that of the 1x picture.
    explicit LazyPicture(int resourceId, int frameWidth = 0)
        : resourceId_(resourceId), frameWidth_(frameWidth) {}

    // Frame `index` (wrapping around), null when the picture cannot be decoded.
    HICON frame(std::size_t index = 0);
    std::size_t frameCount();
    // Draw from the picture at this scale (1 or 2; 1 at first): see pictureScaleForDpi.
    void setScale(int scale);

  private:
    void decode();

    int resourceId_;
    int frameWidth_;
    int scale_ = 1;
    bool decoded_ = false;
    std::vector<UniqueIcon> frames_;
};

}  // namespace vextral
