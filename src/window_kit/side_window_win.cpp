/*
 * Gives side windows their common frame through WindowBase::createWindow. The style has no
 * WS_VISIBLE, so the window stays hidden, and CW_USEDEFAULT leaves its position to the system.
 */
#include "window_kit/side_window_win.h"

#include <string>

#include "res/resource_ids.h"
#include "text/wide_text_win.h"

namespace vextral {

bool SideWindow::createFrame(const wchar_t* className, std::string_view caption, int width,
                             int height, HWND owner) {
    const std::wstring wideCaption = toWide(caption);
    return createWindow(
        className, 0, wideCaption.c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT,
        CW_USEDEFAULT, width, height, owner,
        LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(VEXTRAL_ICON_PROGRAM)));
}

}  // namespace vextral
