#pragma once

#include <windows.h>

#include <vector>

#include "core/unique_handle_win.h"

namespace vextral {

// Icons with alpha made from a PNG picture embedded as an RCDATA resource of this program.
// The picture is cut into frames of frameWidth pixels from the left (one frame when frameWidth is
// 0 or the picture's width). Empty when the resource is missing or not a picture.
std::vector<UniqueIcon> iconsFromPngResource(int resourceId, int frameWidth = 0);
UniqueIcon iconFromPngResource(int resourceId);

// A picture of the program decoded when it is first drawn, so that the window shows without
// waiting for the decoder. UI thread only.
class LazyPicture {
  public:
    explicit LazyPicture(int resourceId, int frameWidth = 0)
        : resourceId_(resourceId), frameWidth_(frameWidth) {}

    // Frame `index` (wrapping around), null when the picture cannot be decoded.
    HICON frame(std::size_t index = 0);
    std::size_t frameCount();

  private:
    void decode();

    int resourceId_;
    int frameWidth_;
    bool decoded_ = false;
    std::vector<UniqueIcon> frames_;
};

}  // namespace vextral
