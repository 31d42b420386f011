/*
 * Shows a balloon tooltip at a given screen point. create only notes the owner and its DPI; the
 * first show makes the control, and later ones give that same control a new text, title and place.
 * The timer that hides it runs on the owner window, so the owner has to pass it on to onTimer.
 */
#include "window_kit/balloon_tip_win.h"

#include <commctrl.h>

#include <string>

#include "res/resource_ids.h"
#include "text/wide_text_win.h"
#include "window_kit/dpi_scale.h"
#include "window_kit/product.h"
#include "window_kit/window_dpi_win.h"

namespace vextral {
// The header repeats the resource id as a plain number; this stops the build when the two drift
// apart.
static_assert(BalloonTip::kIconResource == VEXTRAL_PNG_TIP);

namespace {

// The control knows a tool by hwnd and uId together, so every message has to carry this same pair.
// The flags make the tip stay exactly where TTM_TRACKPOSITION puts it.
TOOLINFOW toolFor(HWND owner) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = owner;
    tool.uId = 1;
    return tool;
}

}  // namespace

BalloonTip::~BalloonTip() {
    if (tip_) {
        DestroyWindow(tip_);
    }
}

void BalloonTip::create(HWND owner) {
    owner_ = owner;
    dpi_ = windowDpi(owner);
}

bool BalloonTip::createControl() {
    if (tip_) {
        return true;
    }
    if (!owner_) {
        return false;
    }
    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                           WS_POPUP | TTS_BALLOON | TTS_NOPREFIX | TTS_ALWAYSTIP | TTS_CLOSE,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner_,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!tip_) {
        return false;
    }
    TOOLINFOW tool = toolFor(owner_);
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    applyDpi();
    return true;
}

void BalloonTip::setDpi(int dpi) {
    dpi_ = dpi;
    if (tip_) {
        applyDpi();
    }
}

void BalloonTip::applyDpi() {
    // Setting a maximum width also lets the tooltip break its text into several lines.
    SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, scaleForDpi(320, dpi_));
    // The control gets the new font before the move releases the old one, so it is not left with a
    // deleted font. If no font can be made, the former one stays in use.
    if (UniqueFont font = createTipFont(dpi_)) {
        SendMessageW(tip_, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
        font_ = std::move(font);
    }
    icon_.setScale(pictureScaleForDpi(dpi_));
}

void BalloonTip::show(std::string_view text, POINT at, bool autoHide) {
    if (!createControl()) {
        return;
    }
    // Also stops the timer of the tip shown before, which would otherwise close the new one too
    // early.
    hide();
    std::wstring wide = toWide(text);
    TOOLINFOW tool = toolFor(owner_);
    tool.lpszText = wide.data();
    SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    // The shell shows a balloon's icon only beside a title.
    const std::wstring title = toWide(texts::kProductName);
    HICON icon = icon_.frame();
    SendMessageW(tip_, TTM_SETTITLEW,
                 icon ? reinterpret_cast<WPARAM>(icon) : static_cast<WPARAM>(TTI_INFO),
                 reinterpret_cast<LPARAM>(title.c_str()));
    SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
    SendMessageW(tip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    // Without autoHide no timer runs, and the tip stays until it is closed, hidden or replaced.
    if (autoHide) {
        SetTimer(owner_, kTimerId, kAutoHideMs, nullptr);
    }
}

void BalloonTip::hide() {
    if (!tip_) {
        return;
    }
    KillTimer(owner_, kTimerId);
    TOOLINFOW tool = toolFor(owner_);
    SendMessageW(tip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

void BalloonTip::onTimer() {
    hide();
}

}  // namespace vextral
