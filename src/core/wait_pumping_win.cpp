#include "core/wait_pumping_win.h"

#include <windows.h>

#include "core/unique_handle_win.h"

namespace vextral {

namespace {

// Handles every message waiting for the thread; false when one was a quit message, which is posted
// again for the thread's own message loop.
bool handleWaitingMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

}  // namespace

bool waitPumping(int milliseconds) {
    const UniqueHandle timer(CreateWaitableTimerW(nullptr, TRUE, nullptr));
    if (!timer) {
        return true;
    }
    LARGE_INTEGER due{};
    due.QuadPart = -10000LL * milliseconds;  // relative, in 100 ns steps
    if (!SetWaitableTimer(timer.get(), &due, 0, nullptr, nullptr, FALSE)) {
        return true;
    }
    HANDLE waitFor = timer.get();
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjects(1, &waitFor, FALSE, INFINITE, QS_ALLINPUT);
        if (woken != WAIT_OBJECT_0 + 1) {
            return true;  // the timer fired, or the wait failed
        }
        if (!handleWaitingMessages()) {
            return false;
        }
    }
}

bool waitPumpingFor(void* event, int milliseconds) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now >= end ? 0 : static_cast<DWORD>(end - now);
        const DWORD woken = MsgWaitForMultipleObjects(1, &event, FALSE, left, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0) {
            return true;
        }
        if (woken != WAIT_OBJECT_0 + 1) {
            return false;  // the time has passed, or the wait failed
        }
        if (!handleWaitingMessages()) {
            return false;
        }
    }
}

}  // namespace vextral
