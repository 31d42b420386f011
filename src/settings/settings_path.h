#pragma once

#include <string>
#include <string_view>

namespace vextral {

// Registry key of the settings below HKEY_LOCAL_MACHINE (32-bit view); the value name is
// appended to it.
inline constexpr std::string_view kSettingsKey = "software\\Pelladon\\Vextral\\setting\\";

struct RegistryValuePath {
    std::string key;
    std::string valueName;
};

// Appends the value name to the key text and splits the result at its last backslash: the part
// before is the key, the part after the value name. Backslashes are found by GBK character, so a
// trail byte 0x5C inside a double-byte character never splits.
RegistryValuePath settingValuePath(std::string_view keyText, std::string_view name);

}  // namespace vextral
