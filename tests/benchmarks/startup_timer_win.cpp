// Times a program's start-up for scripts/bench-startup:
//   startup_timer <window title> <program> [arguments...]
// Once the Wine desktop is quiet (see waitForQuietDesktop), starts the program with CreateProcessW
// and polls every millisecond for a visible top-level window of that process with that title
// (FindWindowExW, IsWindowVisible). Prints the time from just before the start to the first poll
// that sees the window, in milliseconds, then ends the program and waits for it. Exit code 0; 1
// when the program did not start, 2 when it ended or showed no such window within a minute.
#include <windows.h>

#include <mmsystem.h>

#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// Raises the system timer's resolution to 1 ms for the program's lifetime, so Sleep(1) sleeps
// about one millisecond.
class TimerResolution {
  public:
    TimerResolution() { timeBeginPeriod(1); }
    ~TimerResolution() { timeEndPeriod(1); }
    TimerResolution(const TimerResolution&) = delete;
    TimerResolution& operator=(const TimerResolution&) = delete;
};

bool hasVisibleWindow(DWORD processId, const wchar_t* title) {
    for (HWND window = FindWindowExW(nullptr, nullptr, nullptr, title); window;
         window = FindWindowExW(nullptr, window, nullptr, title)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId && IsWindowVisible(window)) {
            return true;
        }
    }
    return false;
}

// Waits until the desktop window (Wine's explorer) has answered a message promptly for a whole
// second, at most 20 seconds. Seen under Wine 8 on Xvfb: within 60 ms after the launcher is ended
// (its tray icon goes with it), the desktop stops answering for about 2 s, and a process started
// meanwhile waits that long before it can open a window. That belongs to the previous round, not
// to the start-up being timed.
void waitForQuietDesktop() {
    constexpr DWORD kQuietMs = 1000;
    constexpr DWORD kPromptMs = 20;
    constexpr DWORD kLongestMs = 20000;
    const DWORD start = GetTickCount();
    DWORD quietSince = start;
    for (DWORD now = start; now - quietSince < kQuietMs && now - start < kLongestMs;
         now = GetTickCount()) {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(GetDesktopWindow(), WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
        if (GetTickCount() - now > kPromptMs) {
            quietSince = GetTickCount();
        }
        Sleep(20);
    }
}

std::wstring quoted(const std::wstring& word) {
    return L"\"" + word + L"\"";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputs("usage: startup_timer <window title> <program> [arguments...]\n", stderr);
        return 1;
    }
    const wchar_t* title = argv[1];
    std::wstring commandLine = quoted(argv[2]);
    for (int i = 3; i < argc; ++i) {
        commandLine += L" " + quoted(argv[i]);
    }
    const TimerResolution resolution;
    waitForQuietDesktop();
    LARGE_INTEGER frequency{};
    LARGE_INTEGER start{};
    LARGE_INTEGER now{};
    QueryPerformanceFrequency(&frequency);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(argv[2], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
        std::fprintf(stderr, "startup_timer: cannot start the program (error %lu)\n",
                     GetLastError());
        return 1;
    }
    const UniqueHandle thread(info.hThread);
    const UniqueHandle process(info.hProcess);

    double elapsedMs = -1;
    for (;;) {
        const bool visible = hasVisibleWindow(info.dwProcessId, title);
        QueryPerformanceCounter(&now);
        const double ms = 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
                          static_cast<double>(frequency.QuadPart);
        if (visible) {
            elapsedMs = ms;
            break;
        }
        if (ms > 60000 || WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) {
            break;
        }
        Sleep(1);
    }
    TerminateProcess(process.get(), 0);
    WaitForSingleObject(process.get(), 10000);
    if (elapsedMs < 0) {
        std::fputs("startup_timer: no visible window with that title\n", stderr);
        return 2;
    }
    std::printf("%.1f\n", elapsedMs);
    return 0;
}
