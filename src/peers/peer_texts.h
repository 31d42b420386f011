#pragma once

#include <string_view>

// Texts of the peer list and the latency probe (GBK).
namespace vextral::texts {

inline constexpr std::string_view kServersNotLoadedTip = "内置服务器未加载";
inline constexpr std::string_view kNotMakerServerTip =
    "该功能暂时仅支持软件内置服务器及部分付费服务器";
inline constexpr std::string_view kNoGroupNameTip = "请先填入小组名称后再次尝试";
inline constexpr std::string_view kPeerQueryFailedTip = "数据获取失败";
inline constexpr std::string_view kNoPeersTipStart = "未发现 ";
inline constexpr std::string_view kNoPeersTipEnd = " 小组下的用户";
inline constexpr std::string_view kPeerWindowCaptionEnd =
    " 虚拟局域网主机列表（双击可检测延迟） -- 本功能仅为测试";

// The peer list's column for rows from the edge, and how a peer is reached.
inline constexpr std::string_view kConnectionHeader = "连接";
inline constexpr std::string_view kDirectConnection = "直连";
inline constexpr std::string_view kRelayedConnection = "中转";

inline constexpr std::string_view kProbeRefusedTip = "未启动，暂无法测试延迟";
inline constexpr std::string_view kProbeFailedTip = "失败";
inline constexpr std::string_view kProbeMillisecondsUnit = "ms";

}  // namespace vextral::texts
