/*
 * Builds the tray's popup menu, carries out the command picked from it, and supplies the window's
 * part of the settings reset. A command is first looked up with pageOfCommand, and only one
 * without a page reaches the switch. The autostart item's caption doubles as its state: it is read
 * from the menu, handed to toggleAutostart and replaced by the caption that comes back. The logon
 * task and the reset's restart both rely on administratorsOnlyProgram for where the program lies.
 */
#include "main_window/main_menu_win.h"

#include <vector>

#include "core/app_state.h"
#include "core/folder_facts_win.h"
#include "core/process_list.h"
#include "core/system_paths_win.h"
#include "main_window/autostart.h"
#include "main_window/main_window_win.h"
#include "main_window/reset_settings.h"
#include "main_window/restart_command.h"
#include "main_window/task_autostart_entry.h"
#include "main_window_port/main_window_texts.h"
#include "text/wide_text_win.h"
#include "tray/tray_icon.h"
#include "window_kit/message_box_win.h"
#include "window_kit/product.h"
#include "window_kit/web_page_win.h"

namespace vextral {
namespace {

void appendItem(HMENU menu, unsigned command, std::string_view caption) {
    // The wide string is a temporary that lives until the call returns, which is enough because
    // the menu keeps its own copy.
    AppendMenuW(menu, MF_STRING, command, toWide(caption).c_str());
}

}  // namespace

ProgramPlaceReading administratorsOnlyProgram(std::wstring_view programPath) {
    return readProgramPlace(std::wstring(programPath));
}

HMENU buildMainMenu() {
    HMENU tutorials = CreatePopupMenu();
    appendItem(tutorials, menu::kSelfHostedServer, "自建服务端");
    appendItem(tutorials, menu::kMobileClient, "手机端N2N");
    appendItem(tutorials, menu::kMoreTutorials, "更多教程");

    HMENU main = CreatePopupMenu();
    appendItem(main, menu::kCorlane, "Corlane");
    // With MF_POPUP the id argument carries the submenu's handle; the submenu then belongs to the
    // main menu and is destroyed with it.
    AppendMenuW(main, MF_POPUP, reinterpret_cast<UINT_PTR>(tutorials), toWide("使用教程").c_str());
    appendItem(main, menu::kAutostart, kAutostartCaptionOff);
    appendItem(main, menu::kAbout, "关于");
    appendItem(main, menu::kExit, "退出");
    return main;
}

std::string menuItemText(HMENU menu, unsigned command) {
    // Without a buffer the call returns only the length, not counting the terminating null: a
    // caption of 4 characters needs the 5 elements allocated below.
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
    // Only the string is replaced, so the item keeps its id and place. The const_cast below is
    // needed because the same field also serves for reading; setting does not write through it.
    item.fMask = MIIM_STRING;
    item.dwTypeData = const_cast<wchar_t*>(text.c_str());
    // FALSE makes the lookup go by command id, not by position.
    SetMenuItemInfoW(menu, command, FALSE, &item);
}

void runMenuCommand(unsigned command, MainWindow& window, const std::function<void()>& exitProgram,
                    AutostartEntry* installedAutostart) {
    // Links are settled here and return, so the switch below sees only commands without a page.
    if (std::string_view page = menu::pageOfCommand(command); !page.empty()) {
        openWebPage(window.handle(), pageAddress(page));
        return;
    }
    switch (command) {
        case menu::kAutostart: {
            TaskAutostartEntry task;
            const AutostartToggleResult result =
                installedAutostart
                    ? toggleAutostart(*installedAutostart, window.text(Control::开机自启),
                                      ownExecutablePath(),
                                      [](std::wstring_view path) {
                                          // Answers AdministratorsOnly whatever the path is, and
                                          // hands the path back as the final one.
                                          return ProgramPlaceReading{
                                              ProgramPlace::AdministratorsOnly, std::wstring(path)};
                                      })
                    : toggleAutostart(task, window.text(Control::开机自启), ownExecutablePath(),
                                      &administratorsOnlyProgram);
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

void resetSettingsAndRestart(MainWindow& window, AppState& app, SettingsStore& settings,
                             const std::function<void()>& exitProgram) {
    resetSettings({
        .settings = settings,
        .confirmReset =
            [&] {
                // Only OK counts as consent; Cancel or closing the box leaves the settings alone.
                return messageBox(window.handle(), texts::kResetQuestion,
                                  MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
            },
        .removeTrayIcon =
            [&] {
                if (app.tray) {
                    app.tray->removeIcon();
                }
            },
        .restartLauncher =
            [] {
                // The program as the system reached it, not through a junction that may move.
                const ProgramPlaceReading place = administratorsOnlyProgram(ownExecutablePath());
                // An empty final path falls back to the executable's own path, so the command
                // names a program either way.
                startHidden(restartCommand(systemDirectory(), place.finalPath.empty()
                                                                  ? ownExecutablePath()
                                                                  : place.finalPath));
            },
        .launcherIsAdministratorsOnly =
            [] {
                return administratorsOnlyProgram(ownExecutablePath()).place ==
                       ProgramPlace::AdministratorsOnly;
            },
        .endWithoutRestart =
            [&] {
                // The program ends only after the message box has returned, so the user can read
                // it first.
                messageBox(window.handle(), texts::kResetWithoutRestart,
                           MB_OK | MB_ICONINFORMATION);
                exitProgram();
            },
    });
}

}  // namespace vextral
