// waitPumping under Wine: messages that arrive during the wait are handled, and a quit message
// ends the wait at once, stays for the thread's message loop, and is reported.
#include "core/wait_pumping_win.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace vextral {
namespace {

int handledMessages = 0;

LRESULT CALLBACK countingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
        ++handledMessages;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A message-only window that counts the WM_APP messages it handles.
class CountingWindow {
  public:
    CountingWindow() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &countingProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"VextralWaitPumpingTest";
        RegisterClassW(&windowClass);
        handle_ = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, windowClass.hInstance, nullptr);
    }
    ~CountingWindow() { DestroyWindow(handle_); }
    CountingWindow(const CountingWindow&) = delete;
    CountingWindow& operator=(const CountingWindow&) = delete;

    HWND handle() const { return handle_; }

  private:
    HWND handle_ = nullptr;
};

void dropPendingMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST(WaitPumpingTest, HandlesTheMessagesThatArriveAndWaitsItsTime) {
    dropPendingMessages();
    CountingWindow window;
    ASSERT_NE(window.handle(), nullptr);
    handledMessages = 0;
    PostMessageW(window.handle(), WM_APP, 0, 0);
    PostMessageW(window.handle(), WM_APP, 0, 0);
    const ULONGLONG start = GetTickCount64();
    EXPECT_TRUE(waitPumping(300));
    EXPECT_GE(GetTickCount64() - start, 250u);  // the timer's time, less the tick's coarseness
    EXPECT_EQ(handledMessages, 2);
}

// The save-and-restart waits in steps: each step finds the quit message again, so every one must
// say so at once instead of going on with the next.
TEST(WaitPumpingTest, AQuitMessageEndsTheWaitAndStaysForTheMessageLoop) {
    dropPendingMessages();
    PostQuitMessage(7);
    for (int step = 0; step < 3; ++step) {
        EXPECT_FALSE(waitPumping(5000));
    }
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 7u);
}

// A thread that sets the event it is given a little later. WINAPI: the system calls it with its
// own calling convention (stdcall on x86).
DWORD WINAPI setEventSoon(void* event) {
    Sleep(100);
    SetEvent(static_cast<HANDLE>(event));
    return 0;
}

// The window's wait for the service's answer: messages are handled meanwhile, the wait ends when
// the event is set, and a wait for an event nobody sets ends with its time.
TEST(WaitPumpingTest, AWaitForAnEventEndsWhenItIsSetAndHandlesMessagesMeanwhile) {
    dropPendingMessages();
    CountingWindow window;
    ASSERT_NE(window.handle(), nullptr);
    handledMessages = 0;
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    PostMessageW(window.handle(), WM_APP, 0, 0);
    const HANDLE setter = CreateThread(nullptr, 0, &setEventSoon, event, 0, nullptr);
    ASSERT_NE(setter, nullptr);
    EXPECT_TRUE(waitPumpingFor(event, 20000));
    EXPECT_EQ(handledMessages, 1);
    WaitForSingleObject(setter, INFINITE);
    CloseHandle(setter);

    ResetEvent(event);
    const ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(waitPumpingFor(event, 200));
    EXPECT_GE(GetTickCount64() - start, 150u);
    CloseHandle(event);
}

}  // namespace
}  // namespace vextral
