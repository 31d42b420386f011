#pragma once

#include <windows.h>

namespace vextral {

// An auxiliary window beside the main window (run log, peers, custom servers, extra parameters).
class SideWindow {
  public:
    virtual ~SideWindow() = default;
    // The window while it exists, null otherwise.
    virtual HWND handle() const = 0;
    // Creates the window (not shown) with the main window as owner; null on failure.
    virtual HWND create(HWND owner) = 0;
};

}  // namespace vextral
