#pragma once

#include <windows.h>

#include <string>

namespace vextral {

// Wine draws the caption and frame itself instead of leaving them to a window manager, so a
// screenshot on a bare X display shows them. For the programs started after this call.
void letWineDrawFrames();

// Saves the window as it shows on the screen to a 24-bit BMP beside this test program.
void saveScreenshot(HWND window, const std::wstring& fileName);

}  // namespace vextral
