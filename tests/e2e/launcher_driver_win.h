#pragma once

#include <windows.h>

#include <shtypes.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vextral {

// The launcher under test: the path given on the test program's command line.
const std::wstring& programPath();
void setProgramPath(std::string path);
// A path given on the test program's command line as Wine's Windows programs see it: a Unix path
// of the build tree lies on drive Z:.
std::wstring windowsPath(std::string path);

std::wstring wide(std::string_view gbk);
std::string narrow(const std::wstring& text);

// Polls until condition holds or the time is up.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 20000);

// One copy of vextral.exe, ended when this object goes.
class Launcher {
  public:
    // Starts vextral.exe with the arguments; with a temporary directory, the launcher sees that
    // one in TMP and TEMP. `program` names another copy of vextral.exe to start, and
    // `workingDirectory` the directory it starts in (default: the test's own). With a token, the
    // launcher runs with it (a filtered one, as UAC gives a user's programs).
    explicit Launcher(const std::wstring& arguments = L"",
                      const std::wstring& temporaryDirectory = L"",
                      const std::wstring& program = L"", const std::wstring& workingDirectory = L"",
                      HANDLE token = nullptr);
    ~Launcher();
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    DWORD id() const { return process_.dwProcessId; }
    HANDLE process() const { return process_.hProcess; }
    bool running() const;
    bool waitForEnd(int milliseconds) const;
    DWORD exitCode() const;

    // The main window of this process, once it has its controls (shown or, in auto mode, about to
    // be hidden).
    HWND window() const;
    // A top-level window of this process with the class and title (null: any), once it is shown:
    // the launcher shows its windows and boxes when their controls are in place.
    HWND topLevelWindow(const wchar_t* className, const wchar_t* title,
                        int milliseconds = 20000) const;

  private:
    HWND findWindow(const wchar_t* className, const wchar_t* title, bool shownOnly,
                    int milliseconds) const;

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
std::string windowText(HWND window);
// The direct children of a window.
std::vector<Child> childrenOf(HWND window);
std::optional<Child> childAt(const std::vector<Child>& children, int x, int y);
// The child of a window at (x, y) in its client coordinates; null when there is none (also while
// the window is minimised, when Wine maps its children elsewhere).
HWND controlAt(HWND window, int x, int y);

// Reads a text value as the program stores it: HKLM, 32-bit view (or the view given). The wide
// form keeps every character (paths); the other gives GBK.
std::optional<std::wstring> storedWideText(const wchar_t* keyName, const wchar_t* name,
                                           REGSAM view = KEY_WOW64_32KEY);
std::optional<std::string> storedText(const wchar_t* keyName, const wchar_t* name);
std::optional<std::string> storedSetting(const wchar_t* name);
// Stores a text setting as the program does.
void storeSetting(const wchar_t* name, const std::string& value);

// A first start: no settings and no autostart entry.
void deleteAllSettings();

// 服务器框 of a main window and what it lists.
class ServerBox {
  public:
    // Waits until the window has its server box.
    explicit ServerBox(HWND window);

    std::vector<std::string> items() const;
    int selected() const;
    bool enabled() const;
    // Waits until the box is enabled and lists the items. A failure tells what the box showed
    // at the end, and whether the launcher's window was still there.
    testing::AssertionResult waitForItems(const std::vector<std::string>& expected,
                                          int milliseconds = 30000) const;
    // The user picks an item: the selection changes and the window hears of it.
    void pick(int position) const;

  private:
    HWND handle_ = nullptr;
};

std::string describeItems(const std::vector<std::string>& items);

// A left button press on a control of the launcher, posted: the handler may open a modal box.
void postPress(HWND control);
// A click on the control of the main window at (x, y): the window hears of it as of a click on a
// picture box, label or button (they notify their parent).
void click(HWND window, int x, int y);
// The text of a message box: its longest static text.
std::string messageText(HWND box);
// "退出" from the tray menu; the launcher ends.
void exitLauncher(Launcher& launcher, HWND window);

// The texts of the tips and balloons shown now (visible tooltip windows of any process).
std::vector<std::string> shownTipTexts();
// Whether a balloon of the notification area shows the text. Wine's shell shows them as tooltip
// windows of its own process, which answer WM_GETTEXT with the text they show.
bool balloonShows(const std::string& text);

// A known folder of the shell (FOLDERID_...), without a trailing backslash; empty when the system
// cannot give it.
std::wstring knownFolder(REFKNOWNFOLDERID id);

// The folder the launcher writes its companions to and runs them from (under ProgramData),
// ending in a backslash.
std::wstring companionFolder();

// Waits until the launcher's start-up has written the signal tool into the companion folder:
// its last step with the companions, so the TAP adapter check and any install lie behind it.
// Delete the file before starting the launcher.
bool waitForSignalTool(int milliseconds = 60000);

// The main of an end-to-end test program: GoogleTest takes its arguments, and the first one
// left names vextral.exe.
int runEndToEndTests(int argc, char** argv);

}  // namespace vextral
