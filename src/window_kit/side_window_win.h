#pragma once

#include <windows.h>

#include <string_view>

#include "window_kit/window_base_win.h"

namespace vextral {

// An auxiliary window beside the main window (run log, peers, custom servers, extra parameters).
class SideWindow : public WindowBase {
  public:
    // Creates the window (not shown) with the main window as owner; false on failure.
    virtual bool create(HWND owner) = 0;

  protected:
    // The frame every side window has: a caption with a close box, the program's icon, the given
    // outer size, owned by `owner` and not shown yet.
    bool createFrame(const wchar_t* className, std::string_view caption, int width, int height,
                     HWND owner);
};

}  // namespace vextral
