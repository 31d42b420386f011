// The main window's Windows side under Wine: port calls from a worker thread, side windows,
// minimising to the notification area, tips, the tray icon's upkeep.
#include "main_window/main_window_win.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "app/admin_check_win.h"
#include "core/app_state.h"
#include "main_window/main_window_form.h"
#include "settings/memory_settings_store.h"
#include "support/filtered_token_win.h"
#include "tray/tray_icon.h"
#include "window_kit/clipboard_win.h"

namespace vextral {
namespace {

// Serves the calling thread's windows until done() holds.
template <typename Done>
void pumpUntil(Done done, DWORD milliseconds = 20000) {
    const DWORD end = GetTickCount() + milliseconds;
    while (!done() && GetTickCount() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

class MainWindowWinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(window.create());
        ShowWindow(window.handle(), SW_SHOWNORMAL);
    }

    AppState app;
    MemorySettingsStore settings;
    MainWindow window{app, settings};
};

TEST_F(MainWindowWinTest, WorkerCallsRunOnTheUiThreadInOrder) {
    std::atomic<bool> done{false};
    std::vector<std::string> readBack;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) {
            const std::string text = "pelladon_" + std::to_string(i);
            window.setText(Control::组名称, text);
            readBack.push_back(window.text(Control::组名称));
        }
        window.setChecked(Control::强制中转, true);
        window.setText(Control::开机自启, "开机自启 √");
        window.setStartButtonLook(true);
        done = true;
    });
    pumpUntil([&] { return done.load(); });
    worker.join();

    ASSERT_EQ(readBack.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(readBack[static_cast<std::size_t>(i)], "pelladon_" + std::to_string(i));
    }
    EXPECT_TRUE(window.isChecked(Control::强制中转));
    EXPECT_EQ(window.text(Control::开机自启), "开机自启 √");
    EXPECT_EQ(window.startButtonTag(), "1");
}

// 加载图标 turns while any job that showed it has not ended: the peer query ending first leaves
// it to a connect that still runs. Its ends and starts come from workers, as the jobs' do.
TEST_F(MainWindowWinTest, TheBusyIconTurnsUntilTheLastJobThatShowedItEnds) {
    HWND icon = GetDlgItem(window.handle(), controlId(Control::加载图标));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(IsWindowVisible(icon));
    struct Step {
        bool busy;
        bool shownAfter;
    };
    const Step steps[] = {
        {true, true},    // the peer query starts
        {true, true},    // a connect starts
        {false, true},   // the query ends; the connect still runs
        {false, false},  // the connect ends
        {false, false},  // an end without its start changes nothing
        {true, true},    // and takes nothing from the next job
        {false, false},
    };
    for (const Step& step : steps) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            window.showBusy(step.busy);
            done = true;
        });
        pumpUntil([&] { return done.load(); });
        worker.join();
        EXPECT_EQ(IsWindowVisible(icon) != FALSE, step.shownAfter);
    }
}

class FakeSideWindow final : public SideWindow {
  public:
    bool create(HWND owner) override {
        return createWindow(L"VextralTestSideWindow", WS_EX_TOOLWINDOW, L"side",
                            WS_POPUP | WS_CAPTION, 0, 0, 150, 120, owner);
    }
};

TEST_F(MainWindowWinTest, SideWindowOpensBesideAndClosesOnSecondToggle) {
    FakeSideWindow side;
    window.toggleSideWindow(side);
    ASSERT_NE(side.handle(), nullptr);
    RECT main{};
    RECT beside{};
    GetWindowRect(window.handle(), &main);
    GetWindowRect(side.handle(), &beside);
    EXPECT_EQ(beside.left, main.right + 5);
    EXPECT_EQ(beside.top, main.top);
    EXPECT_TRUE(IsWindowVisible(side.handle()));

    window.toggleSideWindow(side);
    EXPECT_EQ(side.handle(), nullptr);
}

// A move to a screen of another DPI (WM_DPICHANGED with the suggested outer place): the window
// takes that place, its controls their form's places and sizes at the new DPI, and side windows
// open the scaled gap away; back at 96 DPI everything is as first laid out.
TEST_F(MainWindowWinTest, ADpiChangeLaysTheWindowOutAgain) {
    const auto place = [&](Control control) {
        RECT rect{};
        HWND child = GetDlgItem(window.handle(), controlId(control));
        GetWindowRect(child, &rect);
        MapWindowPoints(nullptr, window.handle(), reinterpret_cast<POINT*>(&rect), 2);
        return std::vector<long>{rect.left, rect.top, rect.right - rect.left,
                                 rect.bottom - rect.top};
    };
    const auto changeDpi = [&](int dpi, RECT suggested) {
        SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        RECT outer{};
        GetWindowRect(window.handle(), &outer);
        EXPECT_EQ(outer.left, suggested.left);
        EXPECT_EQ(outer.top, suggested.top);
        EXPECT_EQ(outer.right, suggested.right);
        EXPECT_EQ(outer.bottom, suggested.bottom);
        EXPECT_EQ(window.dpi(), dpi);
    };
    const struct {
        Control control;
        std::vector<long> at96, at144;
    } cases[] = {
        {Control::组名称, {12, 84, 194, 26}, {18, 126, 291, 39}},
        {Control::开始按钮, {85, 189, 48, 48}, {128, 284, 72, 72}},
        {Control::版本标签, {-1, 248, 36, 24}, {-2, 372, 54, 36}},
        {Control::图片框6, {186, 166, 16, 16}, {279, 249, 24, 24}},
        {Control::运行状态标签, {35, 248, 184, 24}, {53, 372, 276, 36}},
    };

    const auto fontHeight = [&] {
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(
                       GetDlgItem(window.handle(), controlId(Control::组名称)), WM_GETFONT, 0, 0)),
                   sizeof(font), &font);
        return font.lfHeight;
    };
    EXPECT_EQ(fontHeight(), -12);

    changeDpi(144, {75, 75, 75 + 338, 75 + 453});
    for (const auto& c : cases) {
        EXPECT_EQ(place(c.control), c.at144) << controlId(c.control);
    }
    EXPECT_EQ(fontHeight(), -18);
    FakeSideWindow side;
    window.toggleSideWindow(side);
    ASSERT_NE(side.handle(), nullptr);
    RECT beside{};
    GetWindowRect(side.handle(), &beside);
    EXPECT_EQ(beside.left, 75 + 338 + 8);
    window.toggleSideWindow(side);

    changeDpi(96, {50, 50, 50 + 225, 50 + 302});
    for (const auto& c : cases) {
        EXPECT_EQ(place(c.control), c.at96) << controlId(c.control);
    }
    EXPECT_EQ(fontHeight(), -12);
}

TEST_F(MainWindowWinTest, MinimisingHidesClosesSideWindowsAndCounts) {
    FakeSideWindow side;
    window.closeOnMinimize(side);
    window.toggleSideWindow(side);
    ASSERT_NE(side.handle(), nullptr);

    ShowWindow(window.handle(), SW_MINIMIZE);
    pumpUntil([&] { return !IsWindowVisible(window.handle()); });
    EXPECT_FALSE(IsWindowVisible(window.handle()));
    EXPECT_TRUE(IsIconic(window.handle()));
    EXPECT_EQ(side.handle(), nullptr);
    EXPECT_EQ(app.minimizeNoticeCount, 1);

    ShowWindow(window.handle(), SW_RESTORE);
    SendMessageW(window.handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window.handle())) << "closing only hides";
    EXPECT_FALSE(IsWindowVisible(window.handle()));
    EXPECT_EQ(app.minimizeNoticeCount, 2);
}

BOOL CALLBACK findVisibleTip(HWND candidate, LPARAM found) {
    wchar_t className[64] = {};
    GetClassNameW(candidate, className, 64);
    if (std::wstring(className) == L"tooltips_class32" && IsWindowVisible(candidate)) {
        *reinterpret_cast<HWND*>(found) = candidate;
        return FALSE;
    }
    return TRUE;
}

TEST_F(MainWindowWinTest, TipShowsAtTheTipPoint) {
    app.tipPoint.set({300, 200});
    window.showTip("已复制", true);
    HWND tip = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &findVisibleTip, reinterpret_cast<LPARAM>(&tip));
    ASSERT_NE(tip, nullptr);
    RECT place{};
    GetWindowRect(tip, &place);
    // A balloon points at the point from just beside it.
    EXPECT_LE(std::abs(place.left - 300), 250);
    EXPECT_LE(std::abs(place.top - 200), 120);
}

TEST_F(MainWindowWinTest, CopyPutsTheTextOnTheClipboard) {
    ASSERT_TRUE(putOnClipboard(window.handle(), "小组pelladon"));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(data, nullptr);
    const std::wstring text(static_cast<const wchar_t*>(GlobalLock(data)));
    GlobalUnlock(data);
    CloseClipboard();
    EXPECT_EQ(text, L"\u5c0f\u7ec4pelladon");
}

TEST_F(MainWindowWinTest, TrayClickTogglesTheWindowAndADoubleClickLeavesIt) {
    HWND handle = window.handle();
    handleTrayEvent(TrayIcon::kLeftButtonDown, window, app);
    EXPECT_TRUE(IsIconic(handle));
    EXPECT_FALSE(IsWindowVisible(handle));

    handleTrayEvent(TrayIcon::kLeftButtonDown, window, app);
    EXPECT_FALSE(IsIconic(handle));
    EXPECT_TRUE(IsWindowVisible(handle));

    // A double-click reports a button down and then a double-click.
    handleTrayEvent(TrayIcon::kLeftButtonDown, window, app);
    handleTrayEvent(TrayIcon::kLeftDoubleClick, window, app);
    EXPECT_FALSE(IsIconic(handle));
    EXPECT_TRUE(IsWindowVisible(handle));
    EXPECT_EQ(app.minimizeNoticeCount, 2);
}

// Another process (or thread) may post or send the window's private message with anything in
// its parameters: it runs nothing that this process did not queue.
TEST_F(MainWindowWinTest, AForeignRunQueuedCallsMessageIsIgnored) {
    const auto garbage = static_cast<LPARAM>(0x12345678);
    EXPECT_EQ(SendMessageW(window.handle(), MainWindow::kRunQueuedCalls, 0xDEAD, garbage),
              MainWindow::kQueuedCallsRun);
    std::thread foreign([&] {
        SendMessageW(window.handle(), MainWindow::kRunQueuedCalls, 1, garbage);
        PostMessageW(window.handle(), MainWindow::kRunQueuedCalls, 2, garbage);
    });
    pumpUntil([&] { return false; }, 300);
    foreign.join();
    // Still served: worker calls work as before.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        window.setText(Control::组名称, "after");
        done = true;
    });
    pumpUntil([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(window.text(Control::组名称), "after");
}

class MainWindowTrayTest : public MainWindowWinTest {
  protected:
    void SetUp() override {
        app.tray = std::make_shared<TrayIcon>();
        MainWindowWinTest::SetUp();
        window.addTrayIcon();
    }
    void TearDown() override { app.tray.reset(); }

    // Whether the shell holds our icon: only an existing icon can be modified.
    bool shellHasIcon() {
        NOTIFYICONDATAW data{};
        data.cbSize = NOTIFYICONDATAW_V2_SIZE;
        data.hWnd = window.handle();
        data.uID = TrayIcon::kIconId;
        return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
    }
};

TEST_F(MainWindowTrayTest, NoticesAndTrayImagesFromAWorkerRunOnTheUiThread) {
    ASSERT_TRUE(shellHasIcon());
    const void* idleImage = app.tray->iconData().icon;
    // The tray icon refuses any thread but its own, so a call that reached it from the worker's
    // thread would change nothing.
    std::atomic<bool> done{false};
    std::atomic<bool> directCallRefused{false};
    std::thread worker([&] {
        directCallRefused = !app.tray->showBalloon("Vextral", "direct", TrayIcon::kBalloonNoIcon);
        window.showNotice("已最小化到系统通知栏");
        window.setTrayImage(TrayImage::Running);
        done = true;
    });
    pumpUntil([&] { return done.load(); });
    worker.join();

    EXPECT_TRUE(directCallRefused);
    const NotifyIconRecord record = app.tray->iconData();
    EXPECT_STREQ(record.balloonText, "已最小化到系统通知栏");
    EXPECT_STREQ(record.balloonTitle, "Vextral");
    EXPECT_NE(record.icon, idleImage);
}

TEST_F(MainWindowTrayTest, TaskbarCreatedIsLetThroughAndBringsTheIconBack) {
    EXPECT_TRUE(window.shellMessagesAllowed());
    const std::vector<UINT>& allowed = window.messagesAllowedFromShell();
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), app.tray->taskbarCreatedMessage()),
              allowed.end());
    EXPECT_EQ(std::find(allowed.begin(), allowed.end(), MainWindow::kRunQueuedCalls),
              allowed.end());

    // Explorer restarted: its new taskbar knows no icons.
    NOTIFYICONDATAW gone{};
    gone.cbSize = NOTIFYICONDATAW_V2_SIZE;
    gone.hWnd = window.handle();
    gone.uID = TrayIcon::kIconId;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &gone));
    ASSERT_FALSE(shellHasIcon());

    SendMessageW(window.handle(), app.tray->taskbarCreatedMessage(), 0, 0);
    EXPECT_TRUE(shellHasIcon());
}

TEST(AdminCheckTest, WineCountsAsAdministrator) {
    EXPECT_TRUE(isNtAdmin());
}

// The program tests group membership itself; IsNTAdmin of advpack.dll, which it replaces, gives
// the same answer.
TEST(AdminCheckTest, AgreesWithIsNtAdminOfAdvpack) {
    struct LibraryDeleter {
        void operator()(HMODULE module) const { FreeLibrary(module); }
    };
    const std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryDeleter> advpack(
        LoadLibraryW(L"advpack.dll"));
    ASSERT_TRUE(advpack);
    using IsNtAdminFunction = BOOL(WINAPI*)(DWORD, DWORD*);
    const auto advpackIsNtAdmin = reinterpret_cast<IsNtAdminFunction>(
        reinterpret_cast<void*>(GetProcAddress(advpack.get(), "IsNTAdmin")));
    ASSERT_NE(advpackIsNtAdmin, nullptr);
    EXPECT_EQ(isNtAdmin(), advpackIsNtAdmin(0, nullptr) != FALSE);
}

// With the Administrators group held for deny only (as a filtered token under UAC holds it), the
// thread that impersonates that token is no administrator.
TEST(AdminCheckTest, ATokenWithTheGroupForDenyOnlyIsNoAdministrator) {
    const UniqueHandle impersonation = testing::filteredToken(TokenImpersonation);
    ASSERT_TRUE(impersonation);

    ASSERT_TRUE(SetThreadToken(nullptr, impersonation.get()));
    const bool whileRestricted = isNtAdmin();
    ASSERT_TRUE(RevertToSelf());
    EXPECT_FALSE(whileRestricted);
    EXPECT_TRUE(isNtAdmin());
}

}  // namespace
}  // namespace vextral
