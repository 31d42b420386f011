#pragma once

#include <windows.h>

#include "core/app_state.h"
#include "settings/registry_settings_store.h"
#include "ui/main_window_win.h"

namespace vextral {

// The program between entry and end: AppState, the settings, the main window and its message
// loop, start-up and the ways out.
//
// Worker threads are never joined and use AppState, the settings and the main window until the
// process ends, so the shell is made once and never destroyed: the program ends with the process
// (see runLauncher).
class AppShell {
  public:
    AppShell();
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;

    // Loads the main window, runs start-up and the message loop; gives the exit code.
    int run();

  private:
    // False when the program must end (no administrator rights).
    bool onMainWindowCreated();
    void startBackgroundJobs();
    void exitProgram();

    AppState app_;
    RegistrySettingsStore settings_;
    MainWindow window_;
};

// The program: makes the shell, runs it, and ends the process with its exit code without
// destroying what running workers may still use.
[[noreturn]] void runLauncher();

// The program's normal end on the UI thread (a failed check at start-up): the tray icon goes.
// The rest of AppState stays for any worker still running and goes with the process.
void releaseAppState(AppState& app);

}  // namespace vextral
