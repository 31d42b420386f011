// Starts a program as UAC starts a user's programs: with this process's token, Administrators
// held for deny only. The demo starts the installed window so (scripts/run), as Windows does at
// a manual start from the Start menu.
//
//   run_unelevated PROGRAM [ARGUMENTS...]
//
// Waits for the program to end and gives its exit code; 2 when it could not start.
#include <windows.h>

#include <cstdio>
#include <string>

#include "support/filtered_token_win.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: run_unelevated PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
    for (int i = 2; i < argc; ++i) {
        commandLine += L" " + std::wstring(argv[i]);
    }
    const vextral::UniqueHandle token = vextral::testing::filteredToken();
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!token || !CreateProcessAsUserW(token.get(), argv[1], commandLine.data(), nullptr, nullptr,
                                        FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "run_unelevated: the program did not start (%lu)\n", GetLastError());
        return 2;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 2;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}
