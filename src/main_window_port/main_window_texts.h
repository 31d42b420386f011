/*
 * Holds constants only: each is an inline constexpr view of a literal, so the header can be
 * included in many places, needs no initialisation at start-up and its texts stay valid for the
 * whole run. Line breaks inside a text are written as \r\n.
 */
#pragma once

#include <string_view>

#include "window_kit/product.h"

// Texts of the main window and its messages (GBK).
namespace vextral::texts {

inline constexpr std::string_view kVersionCaption = "v1.0";
inline constexpr std::string_view kGroupNamePrefix = "pelladon_";

inline constexpr std::string_view kServerCaption = "服务器";
inline constexpr std::string_view kGroupCaption = "小组名称";
inline constexpr std::string_view kVirtualIpCaption = "虚拟网IP";
inline constexpr std::string_view kDhcpCaption = "自动分配";
inline constexpr std::string_view kWaitingForAddress = "等待分配...";
inline constexpr std::string_view kForceRelayCaption = "忽略P2P";
inline constexpr std::string_view kDefaultFixedIp = "192.168.155.1";

inline constexpr std::string_view kForceRelayTip = "如果启用该选项，则有可能导致延迟增加";
inline constexpr std::string_view kCopiedTip = "已复制";
// The compiler joins neighbouring literals with nothing between them, so the example name split
// over two of them reads "ark_lan"; an edit must keep both halves.
inline constexpr std::string_view kGroupHelpTip =
    "虚拟网名称：\r\n命名一个组建虚拟局域网的名称，比如：ark_"
    "lan\r\n用于区分服务器上的其他虚拟局域网\r\n"
    "也随意指定并告诉你的朋友，勿使用中文";
inline constexpr std::string_view kVirtualIpHelpTip =
    "自动获取服务器分配的IP地址\r\n或者自定义虚拟IP（需符合内网IP规则）";
inline constexpr std::string_view kMinimizedNotice = "已最小化到系统通知栏";

inline constexpr std::string_view kNotAdministrator = "请使用管理员权限运行本程序";
inline constexpr std::string_view kNoCompanionFolder =
    "无法建立Vextral的组件文件夹，Vextral无法放置运行所需的组件，程序将退出";
// Promises that the network outlives the launcher, so this wording must change if exiting ever
// ends the run.
inline constexpr std::string_view kExitWhileRunning =
    "退出Vextral后，虚拟网不会断开\r\n如需断开，请先点击停止按钮";
inline constexpr std::string_view kResetQuestion = "是否要重置Vextral的设置吗？重置后软件会重启";
// After a reset, when the launcher's folder can be written by other programs than administrators'.
inline constexpr std::string_view kResetWithoutRestart =
    "设置已重置。\r\nVextral所在的文件夹可被普通程序写入，为安全起见不会自动重启，请重新启动Vextral"
    "。";

}  // namespace vextral::texts
