#pragma once

#include <windows.h>

#include <string_view>

namespace vextral {

// Puts a GBK text on the clipboard as Unicode text; false when that failed.
bool putOnClipboard(HWND owner, std::string_view text);

}  // namespace vextral
