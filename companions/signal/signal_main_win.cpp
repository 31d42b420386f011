// signal_vextral <process id>: sends Ctrl+Break to the console of the given process, so that a
// console program started hidden (the edge) can end in its own orderly way.
//
// It joins the target's console (FreeConsole, AttachConsole) and raises Ctrl+Break for every
// process on that console (GenerateConsoleCtrlEvent with group 0). The tool is on that console
// too, so it first makes itself deaf to the event. It never touches another process: a refused
// argument or a process without a console ends it with a non-zero exit code and one line on
// standard error.
#include "signal_arguments.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

enum ExitCode : int {
    kSignalled = 0,
    kRefused = 2,
    kNoConsole = 3,
    kNotSent = 4,
};

// Standard error as it was at start: a redirected handle stays usable after FreeConsole.
HANDLE errorOutput = nullptr;

int fail(int code, const std::string& message) {
    const std::string line = "signal_vextral: " + message + "\r\n";
    DWORD written = 0;
    if (errorOutput != nullptr && errorOutput != INVALID_HANDLE_VALUE) {
        WriteFile(errorOutput, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
    return code;
}

std::string narrow(const wchar_t* text) {
    // Only ASCII digits make a valid id; any other character stays invalid as '?'.
    std::string result;
    for (; *text != L'\0'; ++text) {
        result += *text < 0x80 ? static_cast<char>(*text) : '?';
    }
    return result;
}

// Ctrl+Break reaches this tool as well as the target: take it and do nothing.
BOOL WINAPI ignoreControlEvent(DWORD event) {
    return event == CTRL_BREAK_EVENT || event == CTRL_C_EVENT ? TRUE : FALSE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    errorOutput = GetStdHandle(STD_ERROR_HANDLE);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(narrow(argv[i]));
    }
    const vextral::SignalRequest request =
        vextral::readSignalRequest(arguments, GetCurrentProcessId());
    if (!request.refusal.empty()) {
        return fail(kRefused, request.refusal);
    }

    FreeConsole();
    if (!AttachConsole(request.processId)) {
        return fail(kNoConsole, "cannot attach to the console of process " +
                                    std::to_string(request.processId) + " (error " +
                                    std::to_string(GetLastError()) + ")");
    }
    // Ctrl+C is switched off by the null handler; Ctrl+Break needs a handler of its own.
    SetConsoleCtrlHandler(nullptr, TRUE);
    SetConsoleCtrlHandler(&ignoreControlEvent, TRUE);
    if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0)) {
        const DWORD error = GetLastError();
        FreeConsole();
        return fail(kNotSent, "cannot send Ctrl+Break to the console of process " +
                                  std::to_string(request.processId) + " (error " +
                                  std::to_string(error) + ")");
    }
    return kSignalled;
}
