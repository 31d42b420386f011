#pragma once

#include <string_view>

// Texts of the edge's part of start-up: the companions written and the TAP driver installed
// (GBK).
namespace vextral::texts {

inline constexpr std::string_view kTapLoadFailed = "载入组件失败:Tap，请检查程序权限";
inline constexpr std::string_view kSignalToolLoadFailed = "载入组件失败:SendSignal，请检查程序权限";
inline constexpr std::string_view kCommandShellLoadFailed = "载入组件失败:cmd，请检查程序权限";
inline constexpr std::string_view kInstallingTap = "正在安装TAP网卡……";
inline constexpr std::string_view kTapInstalled = "虚拟网卡安装完成";
// Followed by the installer's full path, so that the user can run it by hand.
inline constexpr std::string_view kTapInstallFailed = "虚拟网卡安装失败，请手动安装\r\n";

}  // namespace vextral::texts
