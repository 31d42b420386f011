// type_ctrl_c <process id>: types Ctrl+C into the console of the given process, as a user at
// that console would (a key press written to its input buffer, which the console turns into a
// Ctrl+C event for every process on it). Exit code 0 when the key press was written.
#include <windows.h>

#include <cwchar>

namespace {

BOOL WINAPI ignoreControlEvent(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        return 2;
    }
    const DWORD id = static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10));
    FreeConsole();
    if (id == 0 || !AttachConsole(id)) {
        return 3;
    }
    SetConsoleCtrlHandler(&ignoreControlEvent, TRUE);
    const HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE) {
        return 4;
    }
    INPUT_RECORD press{};
    press.EventType = KEY_EVENT;
    press.Event.KeyEvent.bKeyDown = TRUE;
    press.Event.KeyEvent.wRepeatCount = 1;
    press.Event.KeyEvent.wVirtualKeyCode = 'C';
    press.Event.KeyEvent.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW('C', MAPVK_VK_TO_VSC));
    press.Event.KeyEvent.uChar.UnicodeChar = 3;  // Ctrl+C
    press.Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
    DWORD written = 0;
    const BOOL typed = WriteConsoleInputW(input, &press, 1, &written);
    CloseHandle(input);
    // Stay on the console until the event has gone out to its processes.
    Sleep(500);
    return typed && written == 1 ? 0 : 5;
}
