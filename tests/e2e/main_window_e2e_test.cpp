// Starts vextral.exe (its path is the first argument) under Wine and drives it through its
// window: texts and layout, the check boxes and their settings, hiding on close, a second copy
// ending the first, and "退出" from the tray menu.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "text/gbk.h"
#include "ui/main_menu.h"

namespace vextral {
namespace {

std::wstring programPath;

std::wstring wide(std::string_view gbk) {
    const std::u16string text = gbkToUtf16(gbk);
    return std::wstring(text.begin(), text.end());
}

std::string narrow(const std::wstring& text) {
    return utf16ToGbk(std::u16string(text.begin(), text.end()));
}

// Polls until condition holds or the time is up.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return condition();
}

// This process's environment with TMP and TEMP set to `temporaryDirectory`, as a block for
// CreateProcessW.
std::wstring environmentWithTemp(const std::wstring& temporaryDirectory) {
    std::wstring block;
    wchar_t* own = GetEnvironmentStringsW();
    for (const wchar_t* entry = own; *entry; entry += wcslen(entry) + 1) {
        const std::wstring text(entry);
        if (_wcsnicmp(entry, L"TMP=", 4) != 0 && _wcsnicmp(entry, L"TEMP=", 5) != 0) {
            block += text + L'\0';
        }
    }
    FreeEnvironmentStringsW(own);
    block += L"TMP=" + temporaryDirectory + L'\0';
    block += L"TEMP=" + temporaryDirectory + L'\0';
    return block + L'\0';
}

class Launcher {
  public:
    // Starts vextral.exe with the arguments; with a temporary directory, the launcher sees that
    // one in TMP and TEMP.
    explicit Launcher(const std::wstring& arguments = L"",
                      const std::wstring& temporaryDirectory = L"") {
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        std::wstring commandLine = L"\"" + programPath + L"\"" + arguments;
        std::wstring environment =
            temporaryDirectory.empty() ? std::wstring() : environmentWithTemp(temporaryDirectory);
        if (!CreateProcessW(programPath.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                            CREATE_UNICODE_ENVIRONMENT,
                            environment.empty() ? nullptr : environment.data(), nullptr, &startup,
                            &process_)) {
            ADD_FAILURE() << "vextral.exe did not start: " << GetLastError();
        }
    }
    ~Launcher() {
        if (process_.hProcess) {
            TerminateProcess(process_.hProcess, 1);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
    }
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    bool running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }
    bool waitForEnd(int milliseconds) const {
        return WaitForSingleObject(process_.hProcess, static_cast<DWORD>(milliseconds)) ==
               WAIT_OBJECT_0;
    }
    DWORD exitCode() const {
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

    // The main window of this process, once it exists.
    HWND window() const {
        HWND found = nullptr;
        waitFor([&] {
            found = nullptr;
            HWND candidate = nullptr;
            while ((candidate = FindWindowExW(nullptr, candidate, L"VextralMainWindow", nullptr)) !=
                   nullptr) {
                DWORD owner = 0;
                GetWindowThreadProcessId(candidate, &owner);
                if (owner == process_.dwProcessId) {
                    found = candidate;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

  private:
    PROCESS_INFORMATION process_{};
};

struct Child {
    HWND handle;
    std::wstring className;
    std::string text;
    RECT place;  // client coordinates of the main window
};

// The text of a window of another process: WM_GETTEXT, since GetWindowText does not ask the
// controls of other processes.
std::string windowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1,
                      L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return narrow(text);
}

BOOL CALLBACK collectWindow(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

std::vector<Child> childrenOf(HWND window) {
    std::vector<HWND> handles;
    EnumChildWindows(window, &collectWindow, reinterpret_cast<LPARAM>(&handles));
    std::vector<Child> children;
    for (HWND handle : handles) {
        if (GetParent(handle) != window) {
            continue;  // the combo box's own parts
        }
        wchar_t className[64] = {};
        GetClassNameW(handle, className, 64);
        RECT place{};
        GetWindowRect(handle, &place);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
        children.push_back({handle, className, windowText(handle), place});
    }
    return children;
}

std::optional<Child> childAt(const std::vector<Child>& children, int x, int y) {
    for (const Child& child : children) {
        if (child.place.left == x && child.place.top == y) {
            return child;
        }
    }
    return std::nullopt;
}

// Reads a text value as the program stores it: HKLM, 32-bit view.
std::optional<std::string> storedText(const wchar_t* keyName, const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    wchar_t value[256] = {};
    DWORD size = sizeof(value) - sizeof(wchar_t);
    DWORD type = 0;
    const LONG result =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) {
        return std::nullopt;
    }
    return narrow(value);
}

std::optional<std::string> storedSetting(const wchar_t* name) {
    return storedText(L"software\\Pelladon\\Vextral\\setting", name);
}

std::optional<std::string> autostartEntry() {
    return storedText(L"software\\microsoft\\windows\\CurrentVersion\\Run", L"Vextral");
}

// A first start: no settings and no autostart entry.
void deleteAllSettings() {
    HKEY run = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"software\\microsoft\\windows\\CurrentVersion\\Run", 0,
                      KEY_SET_VALUE | KEY_WOW64_32KEY, &run) == ERROR_SUCCESS) {
        RegDeleteValueW(run, L"Vextral");
        RegCloseKey(run);
    }
    HKEY parent = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"software\\Pelladon\\Vextral", 0,
                      KEY_ALL_ACCESS | KEY_WOW64_32KEY, &parent) == ERROR_SUCCESS) {
        RegDeleteTreeW(parent, L"setting");
        RegCloseKey(parent);
    }
}

// Wine draws the caption and frame itself instead of leaving them to a window manager, so a
// screenshot on a bare X display shows them.
void letWineDrawFrames() {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        const wchar_t no[] = L"N";
        RegSetValueExW(key, L"Decorated", 0, REG_SZ, reinterpret_cast<const BYTE*>(no), sizeof(no));
        RegCloseKey(key);
    }
}

// Saves the window as it shows on the screen to a 24-bit BMP beside this test program.
void saveScreenshot(HWND window, const std::wstring& fileName) {
    RECT place{};
    GetWindowRect(window, &place);
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, place.left, place.top, SRCCOPY);
    SelectObject(memory, old);

    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    const DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) / 4) * 4;
    std::vector<char> pixels(stride * static_cast<DWORD>(height));
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
              reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(header);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    path = path.substr(0, path.find_last_of(L'\\') + 1) + fileName;
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(out, &file, sizeof(file), &written, nullptr);
    WriteFile(out, &header, sizeof(header), &written, nullptr);
    WriteFile(out, pixels.data(), static_cast<DWORD>(pixels.size()), &written, nullptr);
    CloseHandle(out);
}

std::string describe(const std::vector<Child>& children) {
    std::string text = "controls:";
    for (const Child& child : children) {
        text += "\n  " + narrow(child.className) + " \"" + child.text + "\" at " +
                std::to_string(child.place.left) + "," + std::to_string(child.place.top) + " " +
                std::to_string(child.place.right - child.place.left) + "x" +
                std::to_string(child.place.bottom - child.place.top);
    }
    return text;
}

struct Expected {
    const wchar_t* className;
    std::string text;  // empty: not checked
    int x, y, width, height;
};

TEST(MainWindowEndToEnd, FormSettingsHidingSecondCopyAndExit) {
    ASSERT_FALSE(programPath.empty()) << "usage: e2e_main_window_tests <path of vextral.exe>";
    deleteAllSettings();
    letWineDrawFrames();

    auto first = std::make_unique<Launcher>();
    HWND window = first->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(windowText(window), "Vextral");
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, 225);
    EXPECT_EQ(outer.bottom - outer.top, 302);

    // The start-up job fills in the group name and the version.
    ASSERT_TRUE(waitFor([&] {
        auto group = childAt(childrenOf(window), 12, 84);
        return group && !group->text.empty();
    })) << describe(childrenOf(window));
    const std::vector<Child> children = childrenOf(window);

    const std::vector<Expected> form = {
        {L"Static", "服务器", 12, 12, 36, 16},      {L"ComboBox", "", 12, 32, 194, 27},
        {L"Static", "小组名称", 12, 63, 60, 16},    {L"Edit", "", 12, 84, 194, 26},
        {L"Static", "虚拟网IP", 12, 115, 60, 16},   {L"Button", "自动分配", 139, 116, 68, 16},
        {L"Edit", "等待分配...", 12, 136, 194, 26}, {L"Button", "忽略P2P", 12, 166, 68, 16},
        {L"Button", "", 85, 189, 48, 48},           {L"Static", "v1.0", -1, 248, 36, 24},
        {L"Static", " 等待开启", 35, 248, 184, 24}, {L"Static", "", 52, 12, 16, 16},
        {L"Static", "", 190, 13, 16, 16},           {L"Static", "", 188, 63, 16, 16},
        {L"Static", "", 186, 89, 16, 16},           {L"Static", "", 186, 141, 16, 16},
        {L"Static", "", 186, 166, 16, 16},          {L"Static", "", 198, 253, 16, 16},
    };
    for (const Expected& expected : form) {
        SCOPED_TRACE(testing::Message() << "control at " << expected.x << "," << expected.y);
        std::optional<Child> child = childAt(children, expected.x, expected.y);
        ASSERT_TRUE(child.has_value());
        EXPECT_EQ(child->className, expected.className);
        EXPECT_EQ(child->place.right - child->place.left, expected.width);
        EXPECT_EQ(child->place.bottom - child->place.top, expected.height);
        if (!expected.text.empty()) {
            EXPECT_EQ(child->text, expected.text);
        }
    }
    EXPECT_FALSE(IsWindowVisible(childAt(children, 198, 253)->handle)) << "busy indicator";
    EXPECT_FALSE(IsWindowEnabled(childAt(children, 12, 32)->handle)) << "server box";
    EXPECT_TRUE(
        std::regex_match(childAt(children, 12, 84)->text, std::regex("pelladon_[0-9a-z]{8}")))
        << childAt(children, 12, 84)->text;
    EXPECT_EQ(storedSetting(L"Name"), std::nullopt) << "a generated name is not stored";

    HWND dhcp = childAt(children, 139, 116)->handle;
    HWND forceRelay = childAt(children, 12, 166)->handle;
    HWND virtualIp = childAt(children, 12, 136)->handle;
    EXPECT_EQ(SendMessageW(dhcp, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(forceRelay, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    saveScreenshot(window, L"vextral_main_window.bmp");

    SendMessageW(dhcp, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(dhcp, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(storedSetting(L"AutoIP"), "no");
    EXPECT_EQ(windowText(virtualIp), "192.168.155.1");
    SendMessageW(dhcp, BM_CLICK, 0, 0);
    EXPECT_EQ(storedSetting(L"AutoIP"), "yes");
    EXPECT_EQ(windowText(virtualIp), "等待分配...");

    SendMessageW(forceRelay, BM_CLICK, 0, 0);
    EXPECT_EQ(storedSetting(L"P2P"), "no");
    SendMessageW(forceRelay, BM_CLICK, 0, 0);
    EXPECT_EQ(storedSetting(L"P2P"), "yes");

    // The close box only hides the window.
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitFor([&] { return IsIconic(window) && !IsWindowVisible(window); }));
    Sleep(500);
    EXPECT_TRUE(first->running());

    // A second copy ends the first.
    Launcher second;
    HWND secondWindow = second.window();
    ASSERT_NE(secondWindow, nullptr);
    EXPECT_TRUE(first->waitForEnd(20000));
    EXPECT_TRUE(second.running());

    // "开机自启" writes the Run entry with the quoted path and " auto", and deletes it again.
    SendMessageW(secondWindow, WM_COMMAND, menu::kAutostart, 0);
    EXPECT_EQ(autostartEntry(), "\"" + narrow(programPath) + "\" auto");
    SendMessageW(secondWindow, WM_COMMAND, menu::kAutostart, 0);
    EXPECT_EQ(autostartEntry(), std::nullopt);

    // "退出" ends it at once with exit code 0.
    PostMessageW(secondWindow, WM_COMMAND, menu::kExit, 0);
    EXPECT_TRUE(second.waitForEnd(20000));
    EXPECT_EQ(second.exitCode(), 0u);

    // With an argument the launcher starts hidden in the notification area.
    Launcher automatic(L" auto");
    HWND hidden = automatic.window();
    ASSERT_NE(hidden, nullptr);
    // Minimised first, then hidden by the minimise handling: wait for both.
    EXPECT_TRUE(waitFor([&] { return IsIconic(hidden) && !IsWindowVisible(hidden); }));
    PostMessageW(hidden, WM_COMMAND, menu::kExit, 0);
    EXPECT_TRUE(automatic.waitForEnd(20000));
}

// A user whose name GBK cannot write: the launcher starts, fills in its form and works from its
// tray menu all the same.
TEST(MainWindowEndToEnd, StartsWithATemporaryDirectoryOutsideGbk) {
    ASSERT_FALSE(programPath.empty());
    const std::wstring temporaryDirectory = L"C:\\users\\Bj\u00f6rn \uae40\\Temp";
    CreateDirectoryW(L"C:\\users\\Bj\u00f6rn \uae40", nullptr);
    CreateDirectoryW(temporaryDirectory.c_str(), nullptr);

    Launcher launcher(L"", temporaryDirectory);
    HWND window = launcher.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(waitFor([&] {
        auto group = childAt(childrenOf(window), 12, 84);
        return group && !group->text.empty();
    })) << "the start-up job ran";
    EXPECT_TRUE(launcher.running());
    PostMessageW(window, WM_COMMAND, menu::kExit, 0);
    EXPECT_TRUE(launcher.waitForEnd(20000));
}

}  // namespace
}  // namespace vextral

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc > 1) {
        // A Unix path of the build tree, seen by Wine through drive Z:.
        std::string path = argv[1];
        if (!path.empty() && path[0] == '/') {
            path = "Z:" + path;
        }
        for (char& c : path) {
            c = c == '/' ? '\\' : c;
        }
        vextral::programPath = vextral::wide(path);
    }
    return RUN_ALL_TESTS();
}
