#pragma once

#include <functional>
#include <string_view>

namespace vextral {

class SettingsStore;

// Deletes every setting (kAllSettings, in its order).
void deleteResetSettings(SettingsStore& settings);

// What a reset needs from the system.
struct ResetServices {
    SettingsStore& settings;
    std::function<bool()> confirmReset;  // asks; true for OK
    std::function<void()> removeTrayIcon;
    std::function<void()> restartLauncher;  // starts the restart command hidden
    // Whether only administrators can change the launcher's file and folder.
    std::function<bool()> launcherIsAdministratorsOnly;
    // Tells the user to start the launcher again, and ends it.
    std::function<void()> endWithoutRestart;
};

// After the user agrees: deletes the settings, removes the tray icon and restarts the launcher
// (the restart command ends every copy, this one included, and starts it anew). The restart runs
// the launcher's file elevated and without asking, a second after this copy ended: only a file
// that no one but administrators can replace in that second is restarted. Otherwise the launcher
// ends, and the user starts it again (and is asked by the system).
void resetSettings(const ResetServices& services);

}  // namespace vextral
