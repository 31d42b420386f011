#pragma once

#include <windows.h>

#include <string_view>

#include "core/unique_handle_win.h"
#include "window_kit/png_picture_win.h"

namespace vextral {

// The balloon tip control 汽球提示框1: one tip at a time, at a screen point, with the control's
// icon, closing by itself after kAutoHideMs or staying until closed or replaced.
class BalloonTip {
  public:
    static constexpr UINT kAutoHideMs = 4000;

    BalloonTip() = default;
    ~BalloonTip();
    BalloonTip(const BalloonTip&) = delete;
    BalloonTip& operator=(const BalloonTip&) = delete;

    // Ties the tip to the owner window; the owner forwards its timer kTimerId to onTimer. The
    // control itself (a top-level window) is made when the first tip shows: it is not needed to
    // show the owner.
    void create(HWND owner);
    // The owner's DPI: the tip's font, width and icon follow it. The point of show is a screen
    // point in the screen's own pixels (as GetCursorPos gives it), so it needs no scaling.
    void setDpi(int dpi);
    void show(std::string_view text, POINT at, bool autoHide);
    void hide();
    void onTimer();
    HWND handle() const { return tip_; }

    static constexpr UINT_PTR kTimerId = 3;
    static constexpr int kIconResource = 111;  // VEXTRAL_PNG_TIP

  private:
    bool createControl();
    void applyDpi();

    HWND owner_ = nullptr;
    int dpi_ = 0;
    HWND tip_ = nullptr;
    LazyPicture icon_{kIconResource};
    UniqueFont font_;
};

}  // namespace vextral
