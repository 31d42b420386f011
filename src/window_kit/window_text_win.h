#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace vextral {

// A window's or control's text as GBK, and setting it from GBK.
std::string windowText(HWND window);
void setWindowText(HWND window, std::string_view text);

}  // namespace vextral
