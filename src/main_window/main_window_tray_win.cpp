// The main window's tray icon: adding it (again, while the shell refuses), its events, and the
// shell messages let through to the elevated window.
#include "core/app_state.h"
#include "core/held_process_win.h"
#include "main_window/main_menu_win.h"
#include "main_window/main_window_win.h"
#include "main_window/tray_event_policy.h"
#include "main_window_port/main_window_texts.h"
#include "tray/tray_icon.h"
#include "tray/tray_icons.h"

namespace vextral {

void MainWindow::addTrayIcon() {
    trayKeeper_.add();
}

void MainWindow::addTrayIconSoon() {
    PostMessageW(handle(), kAddTrayIcon, 0, 0);
}

bool MainWindow::addTrayIconOnce() {
    if (!app_.tray) {
        return true;  // nothing to keep
    }
    const bool edgeRunning =
        app_.edgeRuns.currentRuns() || findRunningProgram(app_.edgePath) != nullptr;
    const bool added = app_.tray->addIcon(
        handle(), edgeRunning ? runningTrayIcon() : idleTrayIcon(), texts::kProductName);
    app_.tray->setEventHandler([this](int eventCode) { handleTrayEvent(eventCode, *this, app_); });
    return added;
}

// The launcher runs elevated and Explorer does not: Windows drops messages from less privileged
// processes unless the window lets them through. Explorer announces a new taskbar with
// "TaskbarCreated" and reports clicks on the icon with its callback message; both carry only
// numbers. The message that runs queued calls is never let through.
void MainWindow::allowShellMessages() {
    allowedFromShell_ = {
        app_.tray ? app_.tray->taskbarCreatedMessage() : RegisterWindowMessageW(L"TaskbarCreated"),
        TrayIcon::kCallbackMessage};
    shellMessagesAllowed_ = true;
    for (UINT message : allowedFromShell_) {
        shellMessagesAllowed_ =
            ChangeWindowMessageFilterEx(handle(), message, MSGFLT_ALLOW, nullptr) &&
            shellMessagesAllowed_;
    }
}

void handleTrayEvent(int eventCode, MainWindow& window, AppState& app) {
    HWND handle = window.handle();
    const MainWindowState state{IsIconic(handle) != FALSE, IsZoomed(handle) != FALSE};
    switch (trayEventAction(eventCode, state)) {
        case TrayAction::ShowWindow:
            ShowWindow(handle, SW_SHOW);
            ShowWindow(handle, SW_RESTORE);
            SetForegroundWindow(handle);
            break;
        case TrayAction::MinimizeWindow:
            ShowWindow(handle, SW_SHOW);
            ShowWindow(handle, SW_MINIMIZE);
            break;
        case TrayAction::OpenMenu: {
            POINT cursor{};
            GetCursorPos(&cursor);
            // The menu closes when the user clicks elsewhere only if its owner is in the
            // foreground.
            SetForegroundWindow(handle);
            TrackPopupMenuEx(window.mainMenu(), TPM_RIGHTBUTTON, cursor.x, cursor.y, handle,
                             nullptr);
            PostMessageW(handle, WM_NULL, 0, 0);
            break;
        }
        case TrayAction::AddIconAgain:
            if (app.tray) {
                app.tray->removeIcon();
            }
            window.addTrayIcon();
            break;
        case TrayAction::None:
            break;
    }
}

}  // namespace vextral
