#pragma once

#include <windows.h>

#include <string_view>

#include "core/system_programs.h"
#include "core/unique_handle_win.h"

namespace vextral {

// How long the launcher waits for a program it started and waits for (the signal tool, the TAP
// installer, taskkill) before it ends it: no run of another program can hold a job for good.
inline constexpr DWORD kProcessWaitLimitMs = 10000;

// Where and how a hidden program runs.
struct HiddenProcessOptions {
    // The program's full path; empty: the first word of the command line, as the system finds
    // it. Programs of the launcher always name it.
    std::wstring_view program;
    // Empty: the launcher's own current directory.
    std::wstring_view workingDirectory;
    // Not empty: the companion folder the child is a companion in (see childEnvironment).
    std::wstring_view tempDirectory;
};

// Starts a command line (wide: it may hold paths) with a hidden window and without handing any
// handle on to it. The new process's handle, or none when it cannot start.
UniqueHandle startHiddenProcess(std::wstring_view commandLine, const HiddenProcessOptions& options);

// Waits up to `limitMs` for the process to end and ends it when it has not: its exit code, or -1
// when it had to be ended.
int waitOrTerminate(HANDLE process, DWORD limitMs = kProcessWaitLimitMs);

// Runs a program of the system folder hidden, in that folder, and waits for it as
// waitOrTerminate does: its exit code, or -1 when it did not start or had to be ended.
int runHiddenAndWait(const SystemProgramRun& run);

}  // namespace vextral
