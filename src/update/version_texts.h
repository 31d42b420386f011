/*
 * Holds the texts the version check shows, as pieces joined around the published version and its
 * notes.
 */
#pragma once

#include <string_view>

// Texts of the version check (GBK).
namespace vextral::texts {

inline constexpr std::string_view kUpdateTitle = "更新提醒";
inline constexpr std::string_view kUpdateQuestionStart = "Vextral有新本 [ ";
inline constexpr std::string_view kUpdateQuestionEnd = " ]，是否需要更新？";
inline constexpr std::string_view kReleaseNotesSeparator = "\r\n-------------\r\n";
inline constexpr std::string_view kReleaseNotesHeading = "更新内容：\r\n";
// The local version is written out in this text, so it must be changed together with
// kLocalVersion.
inline constexpr std::string_view kNoUpdateStart = "本地版本：1.0\r\n最新版本：";
inline constexpr std::string_view kNoUpdateEnd = "\r\n无需更新";

}  // namespace vextral::texts
