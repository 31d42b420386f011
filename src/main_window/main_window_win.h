#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ui_call_queue.h"
#include "core/unique_handle_win.h"
#include "main_window/tray_icon_keeper.h"
#include "main_window_port/main_window_port.h"
#include "window_kit/balloon_tip_win.h"
#include "window_kit/png_picture_win.h"
#include "window_kit/side_window_win.h"
#include "window_kit/window_base_win.h"

namespace vextral {

struct AppState;
class SettingsStore;

// What other subsystems do on the main window's events; an unset hook leaves the event without
// effect. Hooks run on the UI thread.
struct MainWindowHooks {
    // 开始按钮 clicked (开始按钮 is disabled by then): the connect request (running false) or the
    // stop request (true), on a thread of its own; 加载图标 shows while it runs (showBusy), and it
    // enables 开始按钮 again when it ends.
    std::function<void(bool running)> startRequested;
    std::function<void()> statusTick;                   // 运行状态时钟
    std::function<void()> reloadServersClicked;         // 图片框3
    std::function<void()> peersClicked;                 // 图片框4
    std::function<void()> customServersClicked;         // 图片框5
    std::function<void()> extraParamsClicked;           // 图片框6
    std::function<void()> versionClicked;               // 版本标签
    std::function<void()> statusClicked;                // 运行状态标签
    std::function<void(unsigned command)> menuCommand;  // an item of 主菜单
    std::function<void()> resetRequested;               // double-click on 标签3
    std::function<void()> resumedFromSleep;             // the machine woke from sleep
    // The user's session ends (logoff, shutdown): the program ends right after this returns.
    std::function<void()> sessionEnding;
};

// The launcher's one permanent window with its controls, the tray menu 主菜单, the balloon tip
// control and the tray icon's upkeep. It is the Windows side of MainWindowPort: a call from
// another thread is carried to the UI thread and returns when it has run there.
class MainWindow final : public WindowBase, public MainWindowPort {
  public:
    static constexpr wchar_t kClassName[] = L"VextralMainWindow";
    // Asks the UI thread to run the calls that workers queued. It carries nothing else.
    static constexpr UINT kRunQueuedCalls = WM_APP + 1;
    // The value the window answers kRunQueuedCalls with, so a worker knows it was delivered.
    static constexpr LRESULT kQueuedCallsRun = 0x5645;
    // Adds the tray icon (posted by addTrayIconSoon).
    static constexpr UINT kAddTrayIcon = WM_APP + 2;

    MainWindow(AppState& app, SettingsStore& settings);
    ~MainWindow() override;

    // Creates the window and its controls, not yet shown. False on failure.
    bool create();
    HMENU mainMenu() const { return mainMenu_.get(); }

    MainWindowHooks hooks;

    // MainWindowPort, callable from any thread.
    std::string text(Control control) const override;
    void setText(Control control, std::string_view text) override;
    bool isChecked(Control control) const override;
    void setChecked(Control control, bool checked) override;
    void setEnabled(Control control, bool enabled) override;
    void setVisible(Control control, bool visible) override;
    void showBusy(bool busy) override;
    std::string startButtonTag() const override;
    void setStartButtonLook(bool running) override;
    void showTip(std::string_view text, bool autoHide) override;
    void showNotice(std::string_view text) override;
    void setTrayImage(TrayImage image) override;
    void clearServerItems() override;
    int addServerItem(std::string_view text) override;
    int selectServerItemByPrefix(std::string_view prefix) override;
    void selectServerItem(int position) override;
    void setStatusTimerPeriod(int milliseconds) override;
    void closeSideWindows() override;

    // Also callable from any thread, running on the UI thread:
    // a message box owned by this window; gives the button chosen.
    int showMessageBox(std::string_view caption, std::string_view text, UINT style);
    // Opens a web page with the system's default handler.
    void openWebPage(std::string_view url);

    // Runs the call on the UI thread and returns when it has run there; callable from any thread.
    void onUiThread(const std::function<void()>& call) const;

    // --- UI thread ---

    // Adds the tray icon with its event handler; while the shell refuses it, tries again every
    // few seconds.
    void addTrayIcon();
    // The same once the messages queued so far have been handled: at start-up the window shows
    // first, without waiting for the shell.
    void addTrayIconSoon();
    // Open a side window 5 pixels (at 96 DPI) right of this window, or close it when open.
    void toggleSideWindow(SideWindow& side);
    // Side windows that close whenever this window is minimised.
    void closeOnMinimize(SideWindow& side);
    // Calls poll every period until it returns true.
    void pollUntil(int periodMs, std::function<bool()> poll);
    // Records tipPoint: the cursor's screen position now.
    void recordTipPoint();
    // Messages of the shell that this window lets through Windows' filter for messages from less
    // privileged processes (Explorer runs unelevated), and whether the filter took them.
    const std::vector<UINT>& messagesAllowedFromShell() const { return allowedFromShell_; }
    bool shellMessagesAllowed() const { return shellMessagesAllowed_; }

  protected:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onDestroyed() override;
    void onDpiChanged() override;

  private:
    static constexpr UINT_PTR kStatusTimer = 1;
    static constexpr UINT_PTR kBusyTimer = 2;  // BalloonTip::kTimerId is 3
    static constexpr UINT_PTR kPollTimer = 4;
    static constexpr UINT_PTR kTrayRetryTimer = 5;
    static constexpr UINT kStatusTimerStartMs = 2000;
    static constexpr UINT kBusyFrameMs = 100;
    static constexpr UINT kTrayRetryMs = 3000;

    static LRESULT CALLBACK startButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR, DWORD_PTR self);
    // Creates the controls from the form, in their places at the window's DPI; false on failure.
    bool createControls();
    static std::vector<FormControl> form();
    // What follows the form's font and places: the combo box's field, the edit margins, the
    // pictures and icons at the window's DPI.
    void fitContentsToDpi();
    void allowShellMessages();
    void onCommand(int id, int code, HWND control);
    void onServerSelected(HWND box);
    void onStartClicked();
    void onTimer(UINT_PTR timer);
    void drawItem(const DRAWITEMSTRUCT& item);
    bool addTrayIconOnce();
    HWND control(Control which) const;

    AppState& app_;
    SettingsStore& settings_;
    DWORD uiThread_ = 0;
    mutable UiCallQueue queuedCalls_;
    UniqueMenu mainMenu_;
    UniqueIcon smallIcon_;
    // The size of the small icon the window shows: the class's at first, then smallIcon_'s.
    int smallIconShownSize_ = 0;
    BalloonTip tip_;
    TrayIconKeeper trayKeeper_;
    std::vector<UINT> allowedFromShell_;
    bool shellMessagesAllowed_ = false;

    std::map<Control, LazyPicture> pictures_;  // the picture boxes' glyphs
    LazyPicture startIdle_, startIdleHot_, startRunning_, startRunningHot_, busyFrames_;
    std::size_t busyFrame_ = 0;
    int busyJobs_ = 0;  // the jobs that show 加载图标 now
    bool startButtonHot_ = false;
    bool running_ = false;  // tag of 开始按钮: "1" when true
    std::vector<SideWindow*> closedOnMinimize_;
    std::function<bool()> poll_;
};

// The tray icon's events: a left click or double-click shows or hides the window, a right click
// pops up 主菜单, "TaskbarCreated" adds the icon again. UI thread.
void handleTrayEvent(int eventCode, MainWindow& window, AppState& app);

}  // namespace vextral
