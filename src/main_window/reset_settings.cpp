/*
 * Carries out a settings reset once the user confirms; a refusal leaves settings, tray icon and
 * process as they were.
 */
#include "main_window/reset_settings.h"

#include "settings/settings_store.h"

namespace vextral {

void deleteResetSettings(SettingsStore& settings) {
    for (const Setting& setting : kAllSettings) {
        settings.deleteSetting(setting.name);
    }
}

void resetSettings(const ResetServices& services) {
    if (!services.confirmReset()) {
        return;
    }
    deleteResetSettings(services.settings);
    // Done while this process still runs: the restart command ends it by force.
    services.removeTrayIcon();
    if (services.launcherIsAdministratorsOnly()) {
        services.restartLauncher();
    } else {
        services.endWithoutRestart();
    }
}

}  // namespace vextral
