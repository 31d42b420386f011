#pragma once

#include <windows.h>

#include <string_view>

namespace vextral {

// A message box captioned "Vextral" with a GBK text; `owner` may be null. Gives the button chosen.
int messageBox(HWND owner, std::string_view text, UINT style);

}  // namespace vextral
