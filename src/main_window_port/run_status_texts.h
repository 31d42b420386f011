#pragma once

#include <string_view>

// Captions of 运行状态标签, the main window's run status label (GBK): set by the main window, the
// run and the edge's output and management port alike.
namespace vextral::texts {

// No run; an edge that runs on (one an earlier launcher left, or one a restart could not stop).
inline constexpr std::string_view kStatusIdle = " 等待开启";
inline constexpr std::string_view kStatusBackground = " 后台运行";

// 运行状态标签 during a run's start and restart.
inline constexpr std::string_view kStatusConnecting = " 正在连接……";
inline constexpr std::string_view kStatusStartFailed = " 启动失败";
inline constexpr std::string_view kStatusRestarting = "正在重启……";

// How the connection went, as the edge's output or its management port tells.
inline constexpr std::string_view kStatusConnected = " 连接成功！点此查看日志";
inline constexpr std::string_view kStatusConnectFailed = " 连接失败！点此查看日志";

}  // namespace vextral::texts
