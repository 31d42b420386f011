/*
 * Builds the main menu, carries out its commands and connects the tray icon with the main window.
 * Clicks on the icon come to handleTrayEvent through the handler that addTrayIcon sets; a right
 * click opens the same main menu, whose choices runMenuCommand carries out. The autostart item's
 * caption is itself the on or off state, read back at each toggle. resetSettings deletes settings
 * and starts the restart command.
 */
#include "ui/main_menu_win.h"

#include <shellapi.h>

#include <vector>

#include "app/app_state.h"
#include "app/process_list.h"
#include "text/wide_text_win.h"
#include "tray/tray_icon.h"
#include "tray/tray_icons.h"
#include "ui/autostart.h"
#include "ui/main_window_texts.h"
#include "ui/main_window_win.h"
#include "ui/reset_settings.h"
#include "ui/restart_command.h"
#include "ui/run_key_autostart_entry.h"

namespace vextral {
namespace {

void appendItem(HMENU menu, unsigned command, std::string_view caption) {
    // The menu keeps its own copy of the string, so the temporary may go.
    AppendMenuW(menu, MF_STRING, command, toWide(caption).c_str());
}

int messageBox(HWND owner, std::string_view text, UINT style) {
    return MessageBoxW(owner, toWide(text).c_str(), toWide(texts::kProductName).c_str(), style);
}

}  // namespace

HMENU buildMainMenu() {
    HMENU tutorials = CreatePopupMenu();
    appendItem(tutorials, menu::kSelfHostedServer, "自建服务端");
    appendItem(tutorials, menu::kMobileClient, "手机端N2N");
    appendItem(tutorials, menu::kMoreTutorials, "更多教程");

    HMENU main = CreatePopupMenu();
    appendItem(main, menu::kCorlane, "Corlane");
    // The submenu now belongs to the main menu and is destroyed with it.
    AppendMenuW(main, MF_POPUP, reinterpret_cast<UINT_PTR>(tutorials), toWide("使用教程").c_str());
    appendItem(main, menu::kAutostart, kAutostartCaptionOff);
    appendItem(main, menu::kAbout, "关于");
    appendItem(main, menu::kExit, "退出");
    return main;
}

// The first call, without a buffer, returns the length without the zero, hence the extra place. A
// missing item or an empty caption gives an empty string.
std::string menuItemText(HMENU menu, unsigned command) {
    const int length = GetMenuStringW(menu, command, nullptr, 0, MF_BYCOMMAND);
    if (length <= 0) {
        return {};
    }
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
    GetMenuStringW(menu, command, buffer.data(), length + 1, MF_BYCOMMAND);
    return fromWide(buffer.data());
}

void setMenuItemText(HMENU menu, unsigned command, const std::wstring& text) {
    MENUITEMINFOW item{};
    item.cbSize = sizeof(item);
    // Only the text is replaced; the item's command and state stay. The call does not write to the
    // string, so the cast does no harm.
    item.fMask = MIIM_STRING;
    item.dwTypeData = const_cast<wchar_t*>(text.c_str());
    SetMenuItemInfoW(menu, command, FALSE, &item);
}

void runMenuCommand(unsigned command, MainWindow& window,
                    const std::function<void()>& exitProgram) {
    if (std::string_view page = menu::pageOfCommand(command); !page.empty()) {
        ShellExecuteW(window.handle(), L"open", toWide(menu::pageAddress(page)).c_str(), nullptr,
                      nullptr, SW_SHOWNORMAL);
        return;
    }
    switch (command) {
        case menu::kAutostart: {
            RunKeyAutostartEntry entry;
            // The caption shown decides the direction of the switch. The caption returned is the
            // same as before when the entry could not be changed.
            const AutostartToggleResult result =
                toggleAutostart(entry, window.text(Control::开机自启), ownExecutablePath());
            window.setText(Control::开机自启, result.caption);
            if (!result.notice.empty()) {
                window.showNotice(result.notice);
            }
            break;
        }
        case menu::kAbout:
            messageBox(window.handle(), menu::aboutText(), MB_OK | MB_ICONINFORMATION);
            break;
        case menu::kExit:
            exitProgram();
            break;
        default:
            break;
    }
}

void addTrayIcon(MainWindow& window, AppState& app, bool running) {
    if (!app.tray) {
        return;
    }
    // The result is not used: the handler is set even if the shell refused the icon, so a later
    // kTaskbarCreatedEvent can add it.
    app.tray->addIcon(window.handle(), running ? runningTrayIcon() : idleTrayIcon(),
                      texts::kProductName);
    // The handler holds references, so window and app must live as long as it can be called.
    app.tray->setEventHandler(
        [&window, &app](int eventCode) { handleTrayEvent(eventCode, window, app); });
}

void handleTrayEvent(int eventCode, MainWindow& window, AppState& app) {
    HWND handle = window.handle();
    switch (eventCode) {
        case TrayIcon::kLeftButtonDown:
        case TrayIcon::kLeftDoubleClick:
            // A click restores a minimized window and minimizes a normal one; a maximized window
            // stays as it is.
            if (IsIconic(handle)) {
                ShowWindow(handle, SW_SHOW);
                ShowWindow(handle, SW_RESTORE);
                SetForegroundWindow(handle);
            } else if (!IsZoomed(handle)) {
                ShowWindow(handle, SW_SHOW);
                ShowWindow(handle, SW_MINIMIZE);
            }
            break;
        case TrayIcon::kRightButtonDown: {
            POINT cursor{};
            GetCursorPos(&cursor);
            // The menu closes when the user clicks elsewhere only if its owner is in the
            // foreground.
            SetForegroundWindow(handle);
            // Returns only when the menu has closed. Without TPM_RETURNCMD the choice arrives at
            // the window as WM_COMMAND.
            TrackPopupMenuEx(window.mainMenu(), TPM_RIGHTBUTTON, cursor.x, cursor.y, handle,
                             nullptr);
            // Goes with the SetForegroundWindow above: without a message after the menu, the next
            // one may close as soon as it opens.
            PostMessageW(handle, WM_NULL, 0, 0);
            break;
        }
        case TrayIcon::kTaskbarCreatedEvent:
            // removeIcon restores the window procedure, and addTrayIcon then adds the icon and
            // subclasses afresh. This happens inside the handler being replaced, which is possible
            // because deliver calls a copy.
            if (app.tray) {
                app.tray->removeIcon();
            }
            addTrayIcon(window, app, !listProcessIdsByName(kEdgeFileName, false).empty());
            break;
        default:
            break;
    }
}

void resetSettings(MainWindow& window, AppState& app, SettingsStore& settings) {
    // Any answer but OK, closing the box included, leaves everything as it was.
    if (messageBox(window.handle(), texts::kResetQuestion, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
        return;
    }
    deleteResetSettings(settings);
    const std::wstring command = restartCommand(ownExecutablePath());
    // The icon goes before the command starts, so none stays behind if this process ends without
    // running the tray object's destructor.
    if (app.tray) {
        app.tray->removeIcon();
    }
    startHidden(command);
}

}  // namespace vextral
