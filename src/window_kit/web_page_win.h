#pragma once

#include <windows.h>

#include <string_view>

#include "window_kit/web_page.h"

namespace vextral {

// Opens an http or https address for the user, as openWebPage of ui/web_page.h decides: through
// the desktop's shell, or else shows it in a message box owned by `owner`.
WebPageOpening openWebPage(HWND owner, std::string_view url);

// Asks the desktop's shell to open the address with its "open" action: the ShellWindows object
// finds the desktop's window, whose browser's active view gives the shell's dispatch object
// (IShellDispatch2), whose ShellExecute runs in the shell's process, with the user's token.
DesktopShellOpening openThroughDesktopShell(std::string_view url);

// A message box owned by `owner` that shows the address and says why it was not opened; its text
// can be copied with Ctrl+C.
void showPageAddress(HWND owner, std::string_view url);

}  // namespace vextral
