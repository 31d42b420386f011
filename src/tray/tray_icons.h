#pragma once

#include <span>

namespace vextral {

// The two icon files of the notification area (ICO: 48x48, 40x40, 32x32, 24x24, 20x20 and 16x16
// images, 32 bits per pixel), built into the program from src/res/tray_idle.ico and
// src/res/tray_running.ico.
std::span<const unsigned char> idleTrayIcon();     // a yellow chick
std::span<const unsigned char> runningTrayIcon();  // the same chick with a green triangle

}  // namespace vextral
