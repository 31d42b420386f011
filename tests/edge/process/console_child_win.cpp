// A console program that the console runner's tests start. What it does is its first argument:
//   print N  writes N bytes (console_child_output.h) in one write and ends
//   zero     writes "before", a zero byte and "after" in one write and ends
//   cwd      writes its current directory (UTF-8) and ends
//   echo     writes nothing until a line comes in: writes back what it reads, ends at the end of
//            its input
//   window   makes a hidden top-level window and writes "window <handle>\n"; then writes every
//            character message the window gets (the character in GBK, "|" for code 0); ends at
//            the end of its input
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "console_child_output.h"

namespace {

void writeOut(const std::string& bytes) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
}

std::string convert(const wchar_t* text, int length, UINT codePage) {
    const int size = WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? size : 0, '\0');
    if (size > 0) {
        WideCharToMultiByte(codePage, 0, text, length, bytes.data(), size, nullptr, nullptr);
    }
    return bytes;
}

// Echoes standard input to standard output until the input ends.
void echo() {
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof(buffer), &read, nullptr) &&
           read > 0) {
        writeOut(std::string(buffer, read));
    }
}

DWORD WINAPI endAtEndOfInput(void*) {
    char buffer[256];
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof(buffer), &read, nullptr) &&
           read > 0) {
    }
    ExitProcess(0);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR) {
        const wchar_t character = static_cast<wchar_t>(wParam);
        writeOut(character == 0 ? std::string("|") : convert(&character, 1, 936));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int showWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &windowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VextralConsoleChild";
    if (!RegisterClassW(&windowClass)) {
        return 2;
    }
    const HWND window =
        CreateWindowExW(0, windowClass.lpszClassName, L"console child", WS_OVERLAPPEDWINDOW, 0, 0,
                        100, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) {
        return 3;
    }
    writeOut("window " + std::to_string(reinterpret_cast<std::uintptr_t>(window)) + "\n");
    CloseHandle(CreateThread(nullptr, 0, &endAtEndOfInput, nullptr, 0, nullptr));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"print" && argc > 2) {
        writeOut(vextral::test::printedBytes(std::wcstoul(argv[2], nullptr, 10)));
    } else if (mode == L"zero") {
        writeOut(std::string("before\0after", 12));
    } else if (mode == L"cwd") {
        wchar_t directory[MAX_PATH * 4] = {};
        const DWORD length = GetCurrentDirectoryW(MAX_PATH * 4, directory);
        writeOut(convert(directory, static_cast<int>(length), CP_UTF8));
    } else if (mode == L"echo") {
        echo();
    } else if (mode == L"window") {
        return showWindow();
    } else {
        return 1;
    }
    return 0;
}
