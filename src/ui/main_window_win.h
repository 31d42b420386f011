#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/balloon_tip_win.h"
#include "ui/main_window_port.h"
#include "ui/png_picture_win.h"
#include "ui/side_window_win.h"

namespace vextral {

struct AppState;
class SettingsStore;

// What other subsystems do on the main window's events; an unset hook leaves the event without
// effect.
struct MainWindowHooks {
    // 开始按钮 clicked: the connect request (running false) or the stop request (true), on a
    // thread of its own; it hides 加载图标 and enables 开始按钮 again when it ends.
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
    std::function<void(int eventCode)> trayEvent;       // the tray icon's events
};

// The launcher's one permanent window with its controls, the tray menu 主菜单 and the balloon
// tip control. It is the Windows side of MainWindowPort: a call from another thread is carried
// to the UI thread with SendMessage and returns when it has run there.
class MainWindow final : public MainWindowPort {
  public:
    MainWindow(AppState& app, SettingsStore& settings);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates the window and its controls, not yet shown. False on failure.
    bool create(HINSTANCE instance);
    HWND handle() const { return window_; }
    HMENU mainMenu() const { return mainMenu_.get(); }

    MainWindowHooks hooks;

    // MainWindowPort, callable from any thread.
    std::string text(Control control) const override;
    void setText(Control control, std::string_view text) override;
    bool isChecked(Control control) const override;
    void setChecked(Control control, bool checked) override;
    void setEnabled(Control control, bool enabled) override;
    void setVisible(Control control, bool visible) override;
    std::string startButtonTag() const override;
    void setStartButtonLook(bool running) override;
    void showTip(std::string_view text, bool autoHide) override;
    void showNotice(std::string_view text) override;
    void setTrayImage(TrayImage image) override;
    void setStatusTimerPeriod(int milliseconds) override;
    void closeSideWindows() override;

    // UI thread: open a side window 5 pixels right of this window, or close it when open.
    void toggleSideWindow(SideWindow& side);
    // Side windows that close whenever this window is minimised.
    void closeOnMinimize(SideWindow& side);
    // UI thread: calls poll every period until it returns true.
    void pollUntil(int periodMs, std::function<bool()> poll);
    // Records tipPoint: the cursor's screen position now.
    void recordTipPoint();
    // Puts a text on the clipboard; false when that failed.
    bool putOnClipboard(std::string_view text);

  private:
    struct MenuDeleter {
        void operator()(HMENU menu) const { DestroyMenu(menu); }
    };
    struct FontDeleter {
        void operator()(HFONT font) const { DeleteObject(font); }
    };

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK startButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR, DWORD_PTR self);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void createControls();
    void onCommand(int id, int code, HWND control);
    void onStartClicked();
    void drawItem(const DRAWITEMSTRUCT& item);
    bool hasHandCursor(HWND control) const;
    void onUiThread(const std::function<void()>& call) const;
    HWND control(Control which) const;

    AppState& app_;
    SettingsStore& settings_;
    HWND window_ = nullptr;
    DWORD uiThread_ = 0;
    std::map<Control, HWND> controls_;
    std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter> mainMenu_;
    std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter> font_;
    BalloonTip tip_;

    std::map<Control, UniqueIcon> pictures_;  // the picture boxes' glyphs
    UniqueIcon startIdle_, startIdleHot_, startRunning_, startRunningHot_;
    std::vector<UniqueIcon> busyFrames_;
    std::size_t busyFrame_ = 0;
    bool startButtonHot_ = false;
    bool running_ = false;  // tag of 开始按钮: "1" when true
    std::vector<SideWindow*> closedOnMinimize_;
    std::function<bool()> poll_;
};

}  // namespace vextral
