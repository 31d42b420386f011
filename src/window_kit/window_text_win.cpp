/*
 * Moves text between windows and GBK strings through the wide-character Windows calls.
 */
#include "window_kit/window_text_win.h"

#include "text/wide_text_win.h"

namespace vextral {

std::string windowText(HWND window) {
    std::wstring wide(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    // The reported length may exceed the real text, so the string is cut to the count copied,
    // which leaves out the terminator.
    wide.resize(static_cast<std::size_t>(
        GetWindowTextW(window, wide.data(), static_cast<int>(wide.size()))));
    return fromWide(wide);
}

void setWindowText(HWND window, std::string_view text) {
    SetWindowTextW(window, toWide(text).c_str());
}

}  // namespace vextral
