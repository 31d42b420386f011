/*
 * Turns an event code and the window's state into a TrayAction and touches no window, so carrying
 * out the action is left to the caller.
 */
#include "main_window/tray_event_policy.h"

#include "tray/tray_icon.h"

namespace vextral {

TrayAction trayEventAction(int eventCode, MainWindowState state) {
    switch (eventCode) {
        case TrayIcon::kLeftButtonDown:
        case TrayIcon::kLeftDoubleClick:
            if (state.minimized) {
                return TrayAction::ShowWindow;
            }
            // Minimised was tested first, so it wins if both flags are set.
            return state.maximized ? TrayAction::None : TrayAction::MinimizeWindow;
        case TrayIcon::kRightButtonDown:
            return TrayAction::OpenMenu;
        case TrayIcon::kTaskbarCreatedEvent:
            return TrayAction::AddIconAgain;
        default:
            return TrayAction::None;
    }
}

}  // namespace vextral
