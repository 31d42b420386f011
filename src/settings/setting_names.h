#pragma once

#include <array>
#include <string_view>

namespace vextral {

// A value under the settings key: its name and what a read gives when it is missing or empty.
struct Setting {
    std::string_view name;
    std::string_view defaultValue;
};

// "yes": the supernode gives the address (自动分配); "no": the fixed address of "IP".
inline constexpr Setting kAutoIpSetting{"AutoIP", ""};
// The fixed address last connected with.
inline constexpr Setting kFixedIpSetting{"IP", ""};
// "no": 忽略P2P is ticked and the edge relays through the supernode only.
inline constexpr Setting kP2pSetting{"P2P", "yes"};
inline constexpr Setting kGroupNameSetting{"Name", ""};
// The custom servers, joined by kCustomServersSeparator.
inline constexpr Setting kCustomServersSetting{"ServerCustom", ""};
// Written by earlier versions and read by none; a reset still deletes it.
inline constexpr Setting kFreeServersSetting{"ServerFree", ""};
// The server list item selected last.
inline constexpr Setting kLastServerSetting{"ServerLast", ""};
// The extra edge options.
inline constexpr Setting kExtraParamsSetting{"Param", "-r"};

// "yes": the installed program's service connects by itself at boot, with the settings of the
// last connect (开机自启 of a window that reaches the service).
inline constexpr Setting kConnectAtBootSetting{"ConnectAtBoot", ""};

// The password of the management port that the launcher gave the edge it started last, so that a
// later launcher can still ask that edge (only administrators can read the settings key). Not a
// setting of the user's: a reset keeps it, and each connect replaces it.
inline constexpr Setting kManagementPasswordSetting{"ManagementPassword", ""};

// Every setting of the user's, in the order a reset deletes them.
inline constexpr std::array<Setting, 8> kAllSettings = {
    kAutoIpSetting,        kFixedIpSetting,     kP2pSetting,        kGroupNameSetting,
    kCustomServersSetting, kFreeServersSetting, kLastServerSetting, kExtraParamsSetting};

}  // namespace vextral
