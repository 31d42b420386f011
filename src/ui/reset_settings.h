#pragma once

#include <array>
#include <string_view>

namespace vextral {

class SettingsStore;

// The settings a reset deletes, in the order it deletes them.
inline constexpr std::array<std::string_view, 8> kResetSettingNames = {
    "AutoIP", "IP", "P2P", "Name", "ServerCustom", "ServerFree", "ServerLast", "Param"};

void deleteResetSettings(SettingsStore& settings);

}  // namespace vextral
