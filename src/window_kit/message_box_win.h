#pragma once

#include <windows.h>

#include <string_view>

namespace vextral {

// A message box captioned "Vextral" with a GBK text; `owner` may be null. Gives the button chosen.
int messageBox(HWND owner, std::string_view text, UINT style);
// The same with its own caption.
int messageBox(HWND owner, std::string_view caption, std::string_view text, UINT style);

}  // namespace vextral
