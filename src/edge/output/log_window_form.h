#pragma once

#include <string_view>

namespace vextral {

// The run log window's form: caption, outer size and its one control (client coordinates).
inline constexpr std::string_view kLogWindowCaption = "Vextral 运行日志";
inline constexpr int kLogWindowWidth = 600;
inline constexpr int kLogWindowHeight = 302;

inline constexpr int kLogBoxId = 100;  // 日志框
inline constexpr int kLogBoxX = 4;
inline constexpr int kLogBoxY = 4;
inline constexpr int kLogBoxWidth = 586;
inline constexpr int kLogBoxHeight = 268;

inline constexpr unsigned kLogRefreshMs = 1000;  // 时钟1

}  // namespace vextral
