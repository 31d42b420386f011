#pragma once

#include <windows.h>

#include <string_view>

namespace vextral {

// Opens a web address with the system's default handler (the shell's "open" action).
void openWebPage(HWND owner, std::string_view url);

}  // namespace vextral
