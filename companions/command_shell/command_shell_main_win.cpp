// cmd_vextral /c <command>: runs the command with the system's cmd.exe, as "cmd.exe /d /c
// <command>", and ends with cmd's exit code.
//
// The launcher names this tool in the COMSPEC of the edge it starts. The edge runs netsh and
// route through the C runtime's system(), which starts COMSPEC with /c but without /d; cmd would
// then run the AutoRun commands of the registry, which any program of the user can set, with the
// edge's administrator rights. The tool runs nothing but the system folder's cmd.exe, found
// through the system, and hands its own standard handles and console on to it.
#include <windows.h>

#include <string>

#include "command_shell_line.h"

namespace {

constexpr int kNotStarted = 9009;  // cmd's own exit code for a command it cannot find

std::wstring systemShellPath() {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return std::wstring();
    }
    std::wstring path(folder, length);
    if (path.back() != L'\\') {
        path += L'\\';
    }
    return path + L"cmd.exe";
}

std::wstring ownPath() {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length < path.size() ? length : 0);
    return path;
}

}  // namespace

int wmain() {
    const std::wstring shell = systemShellPath();
    if (shell.empty()) {
        return kNotStarted;
    }
    const std::wstring self = ownPath();
    std::wstring commandLine = vextral::commandShellLine(
        shell, vextral::argumentsAfterProgramName(GetCommandLineW(), self));

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    // Inheriting handles passes on the standard handles the edge gave this tool (its output pipe);
    // the environment is this tool's own, which the launcher built.
    if (!CreateProcessW(shell.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &info)) {
        return kNotStarted;
    }
    CloseHandle(info.hThread);
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD exitCode = kNotStarted;
    GetExitCodeProcess(info.hProcess, &exitCode);
    CloseHandle(info.hProcess);
    return static_cast<int>(exitCode);
}
