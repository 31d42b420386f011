#pragma once

namespace vextral {

// What a tray icon event does to the main window.
enum class TrayAction {
    None,
    ShowWindow,      // make it visible and restore it
    MinimizeWindow,  // make it visible and minimise it, which hides it to the tray again
    OpenMenu,        // pop up 主菜单 at the mouse
    AddIconAgain,    // the taskbar was re-created: remove the icon and add it anew
};

// The main window's state when the event arrives.
struct MainWindowState {
    bool minimized = false;
    bool maximized = false;
};

// A left click or double-click toggles the window (a maximised window is left alone), a right
// click opens the menu, "TaskbarCreated" brings the icon back; other events do nothing.
TrayAction trayEventAction(int eventCode, MainWindowState state);

}  // namespace vextral
