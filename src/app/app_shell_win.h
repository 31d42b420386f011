#pragma once

#include <windows.h>

#include "app/app_state.h"
#include "settings/registry_settings_store.h"
#include "ui/main_window_win.h"

namespace vextral {

// The program between entry and end: AppState, the settings, the main window and its message
// loop, start-up and the ways out.
class AppShell {
  public:
    explicit AppShell(HINSTANCE instance);
    ~AppShell();
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;

    // Loads the main window, runs start-up and the message loop; gives the exit code.
    int run();

  private:
    // False when the program must end (no administrator rights).
    bool onMainWindowCreated();
    void startBackgroundJobs();
    void exitProgram();

    HINSTANCE instance_;
    AppState app_;
    RegistrySettingsStore settings_;
    MainWindow window_;
};

// Releases the platform objects and texts of AppState at the program's normal end.
void releaseAppState(AppState& app);

}  // namespace vextral
