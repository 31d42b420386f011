#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "core/folder_facts.h"
#include "main_window/main_menu.h"

namespace vextral {

class AutostartEntry;

struct AppState;
class MainWindow;
class SettingsStore;

// 主菜单: the popup menu of the tray icon, with the links, autostart, About and "退出".
// Where the program lies, read on its final path (the rule for a program the launcher has started
// with its rights: the reset's restart, the logon task): only administrators can change it when
// they alone can change the file and every folder above it, on a fixed volume that keeps access
// lists.
ProgramPlaceReading administratorsOnlyProgram(std::wstring_view programPath);

HMENU buildMainMenu();
std::string menuItemText(HMENU menu, unsigned command);
void setMenuItemText(HMENU menu, unsigned command, const std::wstring& text);

// Runs an item of 主菜单; "退出" calls exitProgram.
// `installedAutostart`: the installed program's entry (the user's Run key), which starts the
// window unelevated and so needs no check of who can change the program; null: the logon task.
void runMenuCommand(unsigned command, MainWindow& window, const std::function<void()>& exitProgram,
                    AutostartEntry* installedAutostart = nullptr);

// The double-click on 标签3: after the user agrees, deletes the settings, removes the tray icon
// and restarts the launcher through a hidden command that ends every copy of it first.
void resetSettingsAndRestart(MainWindow& window, AppState& app, SettingsStore& settings,
                             const std::function<void()>& exitProgram);

}  // namespace vextral
