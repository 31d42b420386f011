#include "core/hidden_process_win.h"

#include <string>

namespace vextral {

UniqueHandle startHiddenProcess(std::wstring_view commandLine) {
    std::wstring mutableCommand(commandLine);  // CreateProcessW may write to it
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, mutableCommand.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &info)) {
        return UniqueHandle();
    }
    const UniqueHandle thread(info.hThread);
    return UniqueHandle(info.hProcess);
}

int runHiddenAndWait(std::wstring_view commandLine) {
    const UniqueHandle process = startHiddenProcess(commandLine);
    if (!process) {
        return -1;
    }
    WaitForSingleObject(process.get(), INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.get(), &exitCode);
    return static_cast<int>(exitCode);
}

}  // namespace vextral
