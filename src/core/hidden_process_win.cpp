/*
 * Starts programs without a visible window and, where asked, waits for them within a time limit.
 * startHiddenProcess hands the caller the process handle, waitOrTerminate turns such a handle into
 * an exit code, and runHiddenAndWait joins the two for system programs.
 */
#include "core/hidden_process_win.h"

#include <memory>
#include <string>

#include "core/system_environment_win.h"

namespace vextral {
UniqueHandle startHiddenProcess(std::wstring_view commandLine,
                                const HiddenProcessOptions& options) {
    std::wstring mutableCommand(commandLine);  // CreateProcessW may write to it
    const std::wstring program(options.program);
    const std::wstring directory(options.workingDirectory);
    // Never the launcher's own environment: that is the user's, and the user's programs write it.
    std::wstring environment = childEnvironment(options.tempDirectory);
    // The environment block is wide text; without CREATE_UNICODE_ENVIRONMENT the system would read
    // it as ANSI.
    const DWORD flags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.empty() ? nullptr : program.c_str(), mutableCommand.data(), nullptr,
                        nullptr, FALSE, flags, environment.data(),
                        directory.empty() ? nullptr : directory.c_str(), &startup, &info)) {
        return UniqueHandle();
    }
    // Both returned handles are the caller's to close. Closing the thread's handle here does not
    // stop the thread.
    const UniqueHandle thread(info.hThread);
    return UniqueHandle(info.hProcess);
}

int waitOrTerminate(HANDLE process, DWORD limitMs) {
    if (WaitForSingleObject(process, limitMs) != WAIT_OBJECT_0) {
        TerminateProcess(process, 1);
        // TerminateProcess returns before the process is gone, so this waits again. With the
        // default limit of 10000 ms the whole call can thus take about 20 seconds.
        WaitForSingleObject(process, limitMs);
        return -1;
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process, &exitCode);
    return static_cast<int>(exitCode);
}

int runHiddenAndWait(const SystemProgramRun& run) {
    const UniqueHandle process = startHiddenProcess(
        run.commandLine, {.program = run.program, .workingDirectory = run.workingDirectory});
    if (!process) {
        return -1;
    }
    return waitOrTerminate(process.get());
}

}  // namespace vextral
