#include "core/hidden_process_win.h"

#include <memory>
#include <string>

#include "core/child_environment.h"

namespace vextral {
std::wstring environmentWithTempDirectory(std::wstring_view directory) {
    const std::unique_ptr<wchar_t, decltype(&FreeEnvironmentStringsW)> own(
        GetEnvironmentStringsW(), &FreeEnvironmentStringsW);
    std::wstring_view block;
    if (own) {
        // The block ends at the first empty entry: two zero characters in a row.
        const wchar_t* end = own.get();
        while (*end != L'\0') {
            end += std::wstring_view(end).size() + 1;
        }
        block = std::wstring_view(own.get(), static_cast<std::size_t>(end - own.get()) + 1);
    }
    return environmentWithTemp(block, directory);
}

UniqueHandle startHiddenProcess(std::wstring_view commandLine,
                                const HiddenProcessOptions& options) {
    std::wstring mutableCommand(commandLine);  // CreateProcessW may write to it
    const std::wstring program(options.program);
    const std::wstring directory(options.workingDirectory);
    std::wstring environment;
    DWORD flags = CREATE_NO_WINDOW;
    if (!options.tempDirectory.empty()) {
        environment = environmentWithTempDirectory(options.tempDirectory);
        flags |= CREATE_UNICODE_ENVIRONMENT;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.empty() ? nullptr : program.c_str(), mutableCommand.data(), nullptr,
                        nullptr, FALSE, flags, environment.empty() ? nullptr : environment.data(),
                        directory.empty() ? nullptr : directory.c_str(), &startup, &info)) {
        return UniqueHandle();
    }
    const UniqueHandle thread(info.hThread);
    return UniqueHandle(info.hProcess);
}

int waitOrTerminate(HANDLE process, DWORD limitMs) {
    if (WaitForSingleObject(process, limitMs) != WAIT_OBJECT_0) {
        TerminateProcess(process, 1);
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
