#pragma once

#include <windows.h>

#include <string_view>

#include "core/unique_handle_win.h"

namespace vextral {

// Starts a command line (wide: it may hold paths) with a hidden window and without handing any
// handle on to it. The new process's handle, or none when it cannot start.
UniqueHandle startHiddenProcess(std::wstring_view commandLine);

// The same, then waits until the process has ended: its exit code, or -1 when it did not start.
int runHiddenAndWait(std::wstring_view commandLine);

}  // namespace vextral
