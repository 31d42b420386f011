#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace vextral {

struct IconDeleter {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
using UniqueIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

// Icons with alpha made from a PNG picture embedded as an RCDATA resource of this program.
// The picture is cut into frames of frameWidth pixels from the left (one frame when frameWidth is
// 0 or the picture's width). Empty when the resource is missing or not a picture.
std::vector<UniqueIcon> iconsFromPngResource(int resourceId, int frameWidth = 0);
UniqueIcon iconFromPngResource(int resourceId);

}  // namespace vextral
