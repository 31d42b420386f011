// Starts vextral.exe (its path is the first argument) under Wine and drives it through its
// window: texts and layout, the check boxes and their settings, hiding on close, a second copy
// ending the first, "退出" from the tray menu, and the built-in servers in the server box when
// nothing answers at the web host (run_e2e_tests.sh runs it in a private network).
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/launcher_driver_win.h"
#include "e2e/screenshot_win.h"
#include "main_window/main_menu.h"
#include "main_window/task_autostart_entry.h"
#include "support/owned_dialog_win.h"
#include "support/side_window_place_win.h"
#include "text/gbk.h"

namespace vextral {
namespace {

std::optional<std::string> autostartEntry() {
    return storedText(L"software\\microsoft\\windows\\CurrentVersion\\Run", L"Vextral");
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
    ASSERT_FALSE(programPath().empty()) << "usage: e2e_main_window_tests <path of vextral.exe>";
    deleteAllSettings();
    letWineDrawFrames();

    DeleteFileW((companionFolder() + L"signal_vextral.exe").c_str());
    auto first = std::make_unique<Launcher>();
    HWND window = first->window();
    ASSERT_NE(window, nullptr);
    // The caption reads otherwise while a TAP driver install runs.
    ASSERT_TRUE(waitForSignalTool());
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
    // Nothing answers at the web host here: the server box lists the two built-in servers.
    ServerBox servers(window);
    EXPECT_TRUE(servers.waitForItems({std::string(VEXTRAL_SUPERNODE_HOST_1) + ":9527",
                                      std::string(VEXTRAL_SUPERNODE_HOST_2) + ":9527"}))
        << describeItems(servers.items());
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

    // "开机自启" registers the logon task and writes no Run value. (Wine 8's Task Scheduler keeps
    // no action, so the switch back cannot find the task's "auto" there: task_autostart_tests
    // show the deletion.)
    SendMessageW(secondWindow, WM_COMMAND, menu::kAutostart, 0);
    EXPECT_TRUE(TaskAutostartEntry().readEntry().has_value());
    EXPECT_EQ(autostartEntry(), std::nullopt);
    SendMessageW(secondWindow, WM_COMMAND, menu::kAutostart, 0);
    TaskAutostartEntry().deleteEntry();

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

// A user whose name GBK cannot write: the launcher starts, fills in its form, writes its
// companions and works from its tray menu all the same. The companions go to their own folder,
// never to the user's temporary directory.
TEST(MainWindowEndToEnd, StartsWithATemporaryDirectoryOutsideGbkAndLeavesItAlone) {
    ASSERT_FALSE(programPath().empty());
    const std::wstring temporaryDirectory = L"C:\\users\\Bj\u00f6rn \uae40\\Temp";
    CreateDirectoryW(L"C:\\users\\Bj\u00f6rn \uae40", nullptr);
    CreateDirectoryW(temporaryDirectory.c_str(), nullptr);
    DeleteFileW((companionFolder() + L"signal_vextral.exe").c_str());

    Launcher launcher(L"", temporaryDirectory);
    HWND window = launcher.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(waitFor([&] {
        auto group = childAt(childrenOf(window), 12, 84);
        return group && !group->text.empty();
    })) << "the start-up job ran";
    EXPECT_TRUE(waitForSignalTool()) << "the companions were written";
    EXPECT_EQ(GetFileAttributesW((temporaryDirectory + L"\\signal_vextral.exe").c_str()),
              INVALID_FILE_ATTRIBUTES)
        << "a companion was written to the user's temporary directory";
    EXPECT_TRUE(launcher.running());
    PostMessageW(window, WM_COMMAND, menu::kExit, 0);
    EXPECT_TRUE(launcher.waitForEnd(20000));
}

// 图片框5 opens the custom server editor beside the window and closes it; a bad line is
// answered with a message box and the text stays; hiding the main window closes the editor.
TEST(MainWindowEndToEnd, CustomServerEditorOpensChecksAndCloses) {
    ASSERT_FALSE(programPath().empty());
    deleteAllSettings();
    Launcher launcher;
    HWND window = launcher.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return IsWindowVisible(window) != FALSE; }));
    HWND customServersPicture = childAt(childrenOf(window), 52, 12)->handle;

    postPress(customServersPicture);
    HWND editor = launcher.topLevelWindow(L"VextralCustomServerWindow", nullptr);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(windowText(editor), "Vextral 自定义服务器");
    EXPECT_TRUE(standsBeside(window, editor, 269, 302));
    const std::vector<Child> children = childrenOf(editor);
    ASSERT_TRUE(childAt(children, 8, 32).has_value()) << describe(children);
    ASSERT_TRUE(childAt(children, 240, 8).has_value()) << describe(children);
    HWND edit = childAt(children, 8, 32)->handle;
    EXPECT_EQ(windowText(edit), "");
    saveScreenshot(editor, L"vextral_custom_servers.bmp");

    const std::string typed = "a.example:7654\r\nb.example\r\n";
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide(typed).c_str()));
    postPress(childAt(children, 240, 8)->handle);
    HWND box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = findOwnedDialog(editor)) != nullptr; }));
    EXPECT_EQ(windowText(box), "Vextral");
    EXPECT_EQ(windowText(GetDlgItem(box, 0xFFFF)), "请检查服务器格式，出错行：[b.example]");
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(box); }));
    EXPECT_TRUE(IsWindow(editor));
    EXPECT_EQ(windowText(edit), typed);
    EXPECT_EQ(storedSetting(L"ServerCustom"), std::nullopt);

    postPress(customServersPicture);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(editor); })) << "the second press closes it";

    postPress(customServersPicture);
    editor = launcher.topLevelWindow(L"VextralCustomServerWindow", nullptr);
    ASSERT_NE(editor, nullptr);
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(editor); })) << "hiding the window closes it";

    PostMessageW(window, WM_COMMAND, menu::kExit, 0);
    EXPECT_TRUE(launcher.waitForEnd(20000));
}

}  // namespace
}  // namespace vextral

int main(int argc, char** argv) {
    return vextral::runEndToEndTests(argc, argv);
}
