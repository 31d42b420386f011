#pragma once

#include <windows.h>

#include <string>

namespace vextral {

// One control of a window's form: what is made (window class, styles, id, first text) and where
// it stands on the 96-DPI form (client coordinates).
struct FormControl {
    int id = 0;
    const wchar_t* windowClass = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD extendedStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::string text{};  // UTF-8
    // The PNG picture (resource id) an icon control shows, drawn for the window's DPI; 0 for none.
    int glyph = 0;
    // The hand cursor over the control: it is clicked like a link or a button.
    bool handCursor = false;
};

}  // namespace vextral
