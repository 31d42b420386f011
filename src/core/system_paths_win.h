#pragma once

#include <windows.h>

#include <string>

namespace vextral {

// The system folder (GetSystemDirectoryW: System32, which the system redirects to SysWOW64 for a
// 32-bit program on 64-bit Windows), without a trailing backslash. Empty only when the system
// cannot say.
std::wstring systemDirectory();

// Loads a DLL of the system folder and nowhere else: never one of the same name beside the
// launcher, in its working directory or on PATH. Null when there is none.
HMODULE loadSystemLibrary(const wchar_t* fileName);

// The first thing the program does: from here on every DLL loaded by name (also those of the
// delay-loaded imports) comes from the system folder only. Where the system lacks
// SetDefaultDllDirectories (Windows 7 without its update), the DLLs loaded later by name are
// loaded now from the system folder by full path, so that a later load by name finds them loaded.
void restrictDllSearchToSystemFolder();

}  // namespace vextral
