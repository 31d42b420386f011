#pragma once

#include <windows.h>

#include "ui/window_base_win.h"

namespace vextral {

// An auxiliary window beside the main window (run log, peers, custom servers, extra parameters).
class SideWindow : public WindowBase {
  public:
    // Creates the window (not shown) with the main window as owner; false on failure.
    virtual bool create(HWND owner) = 0;
};

}  // namespace vextral
