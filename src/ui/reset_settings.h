#pragma once

#include <array>
#include <functional>
#include <string_view>

namespace vextral {

class SettingsStore;

// The settings a reset deletes, in the order it deletes them.
inline constexpr std::array<std::string_view, 8> kResetSettingNames = {
    "AutoIP", "IP", "P2P", "Name", "ServerCustom", "ServerFree", "ServerLast", "Param"};

void deleteResetSettings(SettingsStore& settings);

// What a reset needs from the system.
struct ResetServices {
    SettingsStore& settings;
    std::function<bool()> confirmReset;  // asks; true for OK
    std::function<void()> removeTrayIcon;
    std::function<void()> restartLauncher;  // starts the restart command hidden
};

// After the user agrees: deletes the settings, removes the tray icon and restarts the launcher
// (the restart command ends every copy, this one included, and starts it anew).
void resetSettings(const ResetServices& services);

}  // namespace vextral
