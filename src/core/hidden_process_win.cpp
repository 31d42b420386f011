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

void runHiddenAndWait(std::wstring_view commandLine) {
    if (const UniqueHandle process = startHiddenProcess(commandLine)) {
        WaitForSingleObject(process.get(), INFINITE);
    }
}

}  // namespace vextral
