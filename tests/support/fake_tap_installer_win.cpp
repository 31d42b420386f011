// A stand-in for the TAP-Windows driver installer (an NSIS installer, a window program). It
// installs nothing; it records that it ran and how, for the tests:
//   VEXTRAL_FAKE_TAP_RECORD    file the run is appended to (default fake_tap_installer_record.txt
//                              beside the program): "command line: ..." and "mode: silent" for
//                              "/S", "mode: interactive" otherwise
//   VEXTRAL_FAKE_TAP_WAIT_FOR  file whose appearance ends the run, once recorded (at most 60 s):
//                              a test creates an adapter meanwhile, as a real install would
// Silent, it ends with exit code 0 as a successful install does. Without "/S" the real installer
// would wait for the user; the stand-in shows nothing and ends with exit code 2, as an installer
// the user cancels.
#include "core/unique_handle_win.h"
#include "environment_setting_win.h"

#include <shellapi.h>
#include <windows.h>

#include <string>

namespace {

using vextral::testing::environmentSetting;

std::wstring recordPath() {
    std::wstring path = environmentSetting(L"VEXTRAL_FAKE_TAP_RECORD");
    if (!path.empty()) {
        return path;
    }
    wchar_t own[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    path = own;
    path.resize(path.find_last_of(L'\\') + 1);
    return path + L"fake_tap_installer_record.txt";
}

void record(const std::wstring& line) {
    const std::wstring text = line + L"\r\n";
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                        nullptr, nullptr);
    const vextral::UniqueHandle file(
        CreateFileW(recordPath().c_str(), FILE_APPEND_DATA,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(file.get(), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

void waitForSignalFile() {
    constexpr DWORD kPatienceMs = 60000;
    constexpr DWORD kPollMs = 100;
    const std::wstring file = environmentSetting(L"VEXTRAL_FAKE_TAP_WAIT_FOR");
    if (file.empty()) {
        return;
    }
    for (DWORD waited = 0;
         waited < kPatienceMs && GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES;
         waited += kPollMs) {
        Sleep(kPollMs);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    record(std::wstring(L"command line: ") + GetCommandLineW());
    record(L"working directory: " + vextral::testing::currentDirectory());
    record(L"temp: " + environmentSetting(L"TEMP") + L" tmp: " + environmentSetting(L"TMP"));
    // NSIS takes "/S" in this exact spelling, as a word of its own.
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    bool silent = false;
    for (int i = 1; argv != nullptr && i < argc; ++i) {
        silent = silent || std::wstring(argv[i]) == L"/S";
    }
    LocalFree(argv);
    record(silent ? L"mode: silent" : L"mode: interactive");
    waitForSignalFile();
    return silent ? 0 : 2;
}
