#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace vextral {

// The cells of a list view of the launcher's process, row by row.
std::vector<std::vector<std::string>> listRows(HWND list, int columns);
// The place of a row of such a list view, in the list's client coordinates.
RECT rowPlace(HWND list, int row);
// A double-click at a point of a window of the launcher, posted as the mouse would send it.
void doubleClick(HWND window, POINT at);

}  // namespace vextral
