#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/setting_names.h"

namespace vextral {

class SettingsStore;

// The custom servers: "host:port" texts kept in the setting "ServerCustom", joined with "|", and
// shown one per line in the custom server editor.
inline constexpr std::string_view kCustomServersSeparator = "|";

// Splits at every separator: an empty text gives no items, two separators in a row an empty item
// between them, and a separator at the very end no empty item after it.
std::vector<std::string> splitItems(std::string_view text, std::string_view separator);

// The editor's text for a stored value: each server followed by CR LF (empty for none).
std::string customServersEditText(std::string_view stored);

// The first line of the editor's text that is no server entry, once blank lines are cleaned away:
// a line passes when it holds exactly one ":" and no "|" (the stored separator, which would split
// it into two entries). Nothing when every line passes.
std::optional<std::string> firstBadServerLine(std::string_view editText);

// The value to store for an editor text that passed the check: its lines with repeats dropped
// (the first of identical lines stays, compared exactly), blank lines cleaned away, joined with
// "|".
std::string customServersToStore(std::string_view editText);

// The message for a line that failed the check.
std::string badServerLineMessage(std::string_view line);

// Checks the editor's text and, when every line passes and so does every entry of the value to
// store, stores it in "ServerCustom". When nothing was stored, gives the message that says why:
// the first bad line's (or entry's), or "保存失败：" and the system's reason when the write
// failed (the old value stays).
std::optional<std::string> saveCustomServerText(std::string_view editText, SettingsStore& settings);

}  // namespace vextral
