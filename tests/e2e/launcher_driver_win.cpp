// Drives vextral.exe from an end-to-end test under Wine: starting it, finding its window and
// controls, reading its settings.
#include "e2e/launcher_driver_win.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <shlobj.h>

#include "core/child_environment.h"
#include "core/hidden_process_win.h"
#include "main_window/main_menu.h"
#include "main_window/main_window_form.h"
#include "text/gbk.h"

namespace vextral {
namespace {

// Starts launcher processes, finds their windows by class and owning process id, and works them
// with window messages. Tests hold GBK strings while Windows calls get UTF-16, so text passes
// through wide and narrow on the way. State that changes in the other process is awaited with
// waitFor, which polls a condition. childrenOf takes a snapshot of a window's direct children,
// from which childAt, controlAt, click and ServerBox pick a control by its top-left corner. The
// registry functions bypass the window, so a test can prepare or check settings on their own. The
// path below must be set before a Launcher is built without a program of its own.
std::wstring launcherProgramPath;

}  // namespace

const std::wstring& programPath() {
    return launcherProgramPath;
}

void setProgramPath(std::string path) {
    launcherProgramPath = windowsPath(std::move(path));
}

std::wstring windowsPath(std::string path) {
    // Only a leading slash gets the drive: "/b/vextral.exe" becomes "Z:\b\vextral.exe", while
    // "C:/b" just turns into "C:\b" and a relative path stays relative.
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
    // Going byte by byte does not tear a double-byte character: the second byte of a GBK pair is
    // 0x40 or higher, and '/' is 0x2F.
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return wide(path);
}

std::wstring wide(std::string_view gbk) {
    const std::u16string text = gbkToUtf16(gbk);
    // wchar_t is 16 bits wide on Windows, so each UTF-16 unit is copied as it is and surrogate
    // pairs stay whole.
    return std::wstring(text.begin(), text.end());
}

std::string narrow(const std::wstring& text) {
    return utf16ToGbk(std::u16string(text.begin(), text.end()));
}

// Polls until condition holds or the time is up.
bool waitFor(const std::function<bool()>& condition, int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // One last look after the deadline catches a change made during the final sleep, and gives the
    // condition a single try when the time is 0.
    return condition();
}

// This process's environment with TEMP and TMP pointing at `directory`.
static std::wstring environmentWithTemp(const std::wstring& directory) {
    wchar_t* own = GetEnvironmentStringsW();
    std::size_t length = 0;
    // The block is a row of null-terminated strings closed by an extra null. For "A=1", "B=2" the
    // loop stops at 7, the first of the two nulls at the end, and length + 2 copies all 9
    // characters.
    while (own[length] != L'\0' || own[length + 1] != L'\0') {
        ++length;
    }
    const std::wstring block(own, length + 2);
    FreeEnvironmentStringsW(own);
    return environmentWith(block, {{L"TEMP", directory}, {L"TMP", directory}});
}

Launcher::Launcher(const std::wstring& arguments, const std::wstring& temporaryDirectory,
                   const std::wstring& program, const std::wstring& workingDirectory,
                   HANDLE token) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    const std::wstring path = program.empty() ? programPath() : program;
    // The quotes keep a path with spaces together as the first argument. The arguments follow
    // without a separator, so they must bring their own leading space, as L" auto" does. The
    // string is not const because CreateProcessW may write into its buffer.
    std::wstring commandLine = L"\"" + path + L"\"" + arguments;
    // Has to live until the process is created, since environmentBlock points into it. Left empty,
    // it leads to a null block and the launcher inherits this test's environment.
    std::wstring environment =
        temporaryDirectory.empty() ? std::wstring() : environmentWithTemp(temporaryDirectory);
    void* const environmentBlock = environment.empty() ? nullptr : environment.data();
    const wchar_t* const directory = workingDirectory.empty() ? nullptr : workingDirectory.c_str();
    const BOOL started =
        token ? CreateProcessAsUserW(token, path.c_str(), commandLine.data(), nullptr, nullptr,
                                     FALSE, CREATE_UNICODE_ENVIRONMENT, environmentBlock, directory,
                                     &startup, &process_)
              : CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                               CREATE_UNICODE_ENVIRONMENT, environmentBlock, directory, &startup,
                               &process_);
    // Only recorded, as a constructor cannot use GoogleTest's fatal assertions: the test goes on
    // with a Launcher that has no process.
    if (!started) {
        ADD_FAILURE() << "vextral.exe did not start: " << GetLastError();
    }
}

Launcher::~Launcher() {
    // The handles stay open until here, so exitCode() still works after the process has ended, and
    // Windows cannot give its id to another process while findWindow compares against it.
    if (process_.hProcess) {
        TerminateProcess(process_.hProcess, 1);
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
    }
}

bool Launcher::running() const {
    // A wait of 0 ms only asks for the state. Without a process the wait fails, so neither this
    // nor waitForEnd gives true.
    return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

bool Launcher::waitForEnd(int milliseconds) const {
    return WaitForSingleObject(process_.hProcess, static_cast<DWORD>(milliseconds)) ==
           WAIT_OBJECT_0;
}

DWORD Launcher::exitCode() const {
    DWORD code = 0;
    // Gives the final code only after waitForEnd has succeeded; for a process still running
    // Windows reports STILL_ACTIVE (259).
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

HWND Launcher::window() const {
    // Hidden windows count too, because in auto mode the main window does not stay visible. This
    // wait and the one for the controls each have up to 20 seconds.
    HWND window = findWindow(L"VextralMainWindow", nullptr, false, 20000);
    // The window is there before its controls are: a test that looked a control up too soon would
    // hold no control at all.
    const std::size_t controlCount = mainWindowForm().size();
    if (window && !waitFor([&] { return childrenOf(window).size() >= controlCount; })) {
        ADD_FAILURE() << "the main window did not get its controls";
    }
    return window;
}

HWND Launcher::topLevelWindow(const wchar_t* className, const wchar_t* title,
                              int milliseconds) const {
    return findWindow(className, title, true, milliseconds);
}

HWND Launcher::findWindow(const wchar_t* className, const wchar_t* title, bool shownOnly,
                          int milliseconds) const {
    HWND found = nullptr;
    waitFor(
        [&] {
            found = nullptr;
            HWND candidate = nullptr;
            // Each call continues behind the previous candidate. Stopping at the first match would
            // not do: two copies of the launcher can run at once with windows of the same class,
            // and only the process id tells them apart.
            while ((candidate = FindWindowExW(nullptr, candidate, className, title)) != nullptr) {
                DWORD owner = 0;
                GetWindowThreadProcessId(candidate, &owner);
                if (owner == process_.dwProcessId && (!shownOnly || IsWindowVisible(candidate))) {
                    found = candidate;
                    return true;
                }
            }
            return false;
        },
        milliseconds);
    return found;
}

// The text of a window of another process: WM_GETTEXT, since GetWindowText does not ask the
// controls of other processes.
std::string windowText(HWND window) {
    // One more character than the reported length, for the terminating null. The resize afterwards
    // goes by what WM_GETTEXT really copied, since the text may change between the two messages.
    std::wstring text(static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1,
                      L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return narrow(text);
}

namespace {

BOOL CALLBACK collectWindow(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

}  // namespace

std::vector<Child> childrenOf(HWND window) {
    std::vector<HWND> handles;
    // Enumerates descendants at every depth, hence the check of the parent below.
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
        // A RECT is laid out as two POINTs, so both corners are converted in one call. With the
        // client area starting at (100, 50) on the screen, a control at (112, 82)-(306, 109) ends
        // up at (12, 32)-(206, 59).
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
        children.push_back({handle, className, windowText(handle), place});
    }
    return children;
}

std::optional<Child> childAt(const std::vector<Child>& children, int x, int y) {
    for (const Child& child : children) {
        // The corner must match exactly; if two children share it, the first in enumeration order
        // wins.
        if (child.place.left == x && child.place.top == y) {
            return child;
        }
    }
    return std::nullopt;
}

// Reads a text value as the program stores it: HKLM, 32-bit view.
std::optional<std::wstring> storedWideText(const wchar_t* keyName, const wchar_t* name,
                                           REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, KEY_QUERY_VALUE | view, &key) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    wchar_t value[1024] = {};
    // Holds back one character of the zeroed array: registry text may be stored without its null,
    // and this way the string still ends. A value of more than 2046 bytes makes the query fail and
    // reads as absent.
    DWORD size = sizeof(value) - sizeof(wchar_t);
    DWORD type = 0;
    const LONG result =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) {
        return std::nullopt;
    }
    return std::wstring(value);
}

std::optional<std::string> storedText(const wchar_t* keyName, const wchar_t* name) {
    const std::optional<std::wstring> text = storedWideText(keyName, name);
    if (!text) {
        return std::nullopt;
    }
    return narrow(*text);
}

std::optional<std::string> storedSetting(const wchar_t* name) {
    return storedText(L"software\\Pelladon\\Vextral\\setting", name);
}

void storeSetting(const wchar_t* name, const std::string& value) {
    HKEY key = nullptr;
    // A failure leaves this function only, not the calling test. The key is created when missing,
    // so this also works right after deleteAllSettings.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"software\\Pelladon\\Vextral\\setting", 0,
                              nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring text = wide(value);
    // The size is in bytes and includes the null: "yes" is stored as 8 bytes.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

// A first start: no settings and no autostart entry.
void deleteAllSettings() {
    HKEY run = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"software\\microsoft\\windows\\CurrentVersion\\Run", 0,
                      KEY_SET_VALUE | KEY_WOW64_32KEY, &run) == ERROR_SUCCESS) {
        // A missing value or key is no error here, so the function can run when nothing has been
        // stored yet.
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

// If the box does not appear in time, handle_ stays null without a failure being recorded;
// waitForItems then fails.
ServerBox::ServerBox(HWND window) {
    // The window is found as soon as it exists, its controls a moment later.
    waitFor([&] { return (handle_ = controlAt(window, 12, 32)) != nullptr; });
}

std::vector<std::string> ServerBox::items() const {
    std::vector<std::string> texts;
    const auto count = static_cast<int>(SendMessageW(handle_, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(handle_, CB_GETLBTEXTLEN, i, 0);
        // The launcher may refill the list between two messages, leaving this index without an
        // item. The items read so far are returned, and waitForItems simply polls again.
        if (length == CB_ERR) {
            break;
        }
        // CB_GETLBTEXT takes no buffer size, so the buffer must have room for the whole text and
        // its null.
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(handle_, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        texts.push_back(narrow(text));
    }
    return texts;
}

int ServerBox::selected() const {
    // CB_ERR (-1) when no item is selected.
    return static_cast<int>(SendMessageW(handle_, CB_GETCURSEL, 0, 0));
}

bool ServerBox::enabled() const {
    return IsWindowEnabled(handle_) != FALSE;
}

testing::AssertionResult ServerBox::waitForItems(const std::vector<std::string>& expected,
                                                 int milliseconds) const {
    if (waitFor([&] { return enabled() && items() == expected; }, milliseconds)) {
        return testing::AssertionSuccess();
    }
    // Asked before describing the box, because messages to a destroyed window return 0 and it
    // would look like an empty list.
    if (!IsWindow(handle_)) {
        return testing::AssertionFailure() << "the server box is gone (the launcher ended)";
    }
    return testing::AssertionFailure()
           << "the server box is " << (enabled() ? "enabled" : "disabled") << " and shows "
           << describeItems(items());
}

void ServerBox::pick(int position) const {
    // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE a user's choice would cause is
    // sent by hand. Both messages are sent, not posted: the window has handled the choice when
    // pick returns.
    SendMessageW(handle_, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
    SendMessageW(GetParent(handle_), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(handle_), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(handle_));
}

std::string describeItems(const std::vector<std::string>& items) {
    std::string text = "items:";
    for (const std::string& item : items) {
        text += " [" + item + "]";
    }
    return text;
}

void postPress(HWND control) {
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

HWND controlAt(HWND window, int x, int y) {
    const std::optional<Child> child = childAt(childrenOf(window), x, y);
    return child ? child->handle : nullptr;
}

void click(HWND window, int x, int y) {
    HWND control = controlAt(window, x, y);
    if (control == nullptr) {
        ADD_FAILURE() << "no control at " << x << "," << y;
        return;
    }
    // STN_CLICKED and BN_CLICKED are both 0, so one message serves labels, pictures and buttons.
    // It returns only after the handler has run; for a handler that opens a modal box use
    // postPress.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), STN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
}

std::string messageText(HWND box) {
    std::string longest;
    for (const Child& child : childrenOf(box)) {
        // Window class names ignore case. The icon of a message box is a Static too, which is why
        // the longest text is taken and not the first.
        if (_wcsicmp(child.className.c_str(), L"Static") == 0 &&
            child.text.size() > longest.size()) {
            longest = child.text;
        }
    }
    return longest;
}

void exitLauncher(Launcher& launcher, HWND window) {
    // Posted, so that the test does not wait inside a message to a window that is going away.
    PostMessageW(window, WM_COMMAND, menu::kExit, 0);
    EXPECT_TRUE(launcher.waitForEnd(20000));
}

std::vector<std::string> shownTipTexts() {
    std::vector<std::string> texts;
    HWND candidate = nullptr;
    while ((candidate = FindWindowExW(nullptr, candidate, L"tooltips_class32", nullptr)) !=
           nullptr) {
        if (IsWindowVisible(candidate)) {
            texts.push_back(windowText(candidate));
        }
    }
    return texts;
}

bool balloonShows(const std::string& text) {
    const std::vector<std::string> shown = shownTipTexts();
    // The whole text must be equal; a part of it does not count.
    return std::find(shown.begin(), shown.end(), text) != shown.end();
}

std::wstring knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, &path))) {
        return std::wstring();
    }
    std::wstring folder = path;
    CoTaskMemFree(path);
    return folder;
}

std::wstring companionFolder() {
    const std::wstring programData = knownFolder(FOLDERID_ProgramData);
    // An unknown folder stays empty instead of turning into a path from the root of the current
    // drive.
    return programData.empty() ? programData : programData + L"\\Vextral\\bin\\";
}

bool waitForSignalTool(int milliseconds) {
    const std::wstring signalTool = companionFolder() + L"signal_vextral.exe";
    return waitFor(
        [&] { return GetFileAttributesW(signalTool.c_str()) != INVALID_FILE_ATTRIBUTES; },
        milliseconds);
}

int runEndToEndTests(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has removed its own flags from argv by now. Without a path programPath()
    // stays empty, which tests can assert on first.
    if (argc > 1) {
        setProgramPath(argv[1]);
    }
    return RUN_ALL_TESTS();
}

}  // namespace vextral
