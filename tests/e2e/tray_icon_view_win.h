#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

namespace vextral {

// The launcher's icon as the notification area shows it under Wine on a display without a
// system tray of its own: winex11's standalone tray window, with one child window per icon
// (class "__winex11_tray_icon"), which draws the icon's image. The tests start no other program
// with a tray icon, so the one icon there is the launcher's.
class TrayIconView {
  public:
    using Pixels = std::vector<COLORREF>;

    // Whether exactly one tray icon shows, within the time.
    bool waitForIcon(int milliseconds = 20000);
    // The icon's pixels as they are on the screen now.
    Pixels pixels() const;
    // The pixels that are clearly green: the running icon's triangle (the idle icon, a yellow
    // chick, has none).
    static std::size_t greenPixels(const Pixels& pixels);

  private:
    HWND icon_ = nullptr;
};

}  // namespace vextral
