/*
 * Describes the editor's form as a constant table, one row per control, with the enum value
 * linking a row to its window control id.
 */
#pragma once

#include <string_view>

namespace vextral {

// The custom server editor's form: caption, outer size and controls (client coordinates).
inline constexpr std::string_view kCustomServerCaption = "Vextral 自定义服务器";
inline constexpr int kCustomServerWindowWidth = 269;
inline constexpr int kCustomServerWindowHeight = 302;

enum class CustomServerControl { 图片框3, 标签2, 自定义服务器编辑框 };

struct CustomServerControlLayout {
    CustomServerControl control;
    int x, y, width, height;
    std::string_view text;
};

inline constexpr CustomServerControlLayout kCustomServerForm[] = {
    {CustomServerControl::图片框3, 240, 8, 16, 16, ""},  // save button
    {CustomServerControl::标签2, 8, 8, 144, 16, "服务器列表：（一行一个）"},
    {CustomServerControl::自定义服务器编辑框, 8, 32, 248, 234, ""},
};

inline constexpr int kFirstCustomServerControlId = 100;
// Ids follow the enum's order, not the table's: 图片框3 is 100, 标签2 is 101, 自定义服务器编辑框 is 102.
// Reordering the enum changes them.
constexpr int customServerControlId(CustomServerControl control) {
    return kFirstCustomServerControlId + static_cast<int>(control);
}

}  // namespace vextral
