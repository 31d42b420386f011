#pragma once

#include <windows.h>

#include "core/unique_handle_win.h"

namespace vextral {

// The DPI a window is drawn at: GetDpiForWindow where the system has it (Windows 10 1607 and
// later), else GetDpiForMonitor of its screen (Windows 8.1), else the screen's DPI as the
// desktop's device context reports it (LOGPIXELSY), which is what Windows 7 and 8 use for every
// window of a DPI-aware program. Null window: the system's.
int windowDpi(HWND window);
int systemDpi();

// The size of small icons (notification area, caption) at `dpi`: GetSystemMetricsForDpi where
// the system has it, else SM_CXSMICON scaled from the system's DPI.
int smallIconSize(int dpi);

// The program's icon resource at that size: LoadIconWithScaleDown where comctl32 has it (it
// shrinks a larger image of the icon rather than enlarging a smaller one), else LoadImage.
UniqueIcon loadProgramIcon(int resourceId, int size);

// The font of tips at `dpi`: the system's status font (what tooltips use by default) at that
// DPI.
UniqueFont createTipFont(int dpi);

}  // namespace vextral
