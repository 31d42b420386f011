#pragma once

#include <string>
#include <string_view>

namespace vextral::json {

// The document holds UTF-8 (what nlohmann::json stores); the interface speaks GBK. Results are
// built as UTF-16 so that the writer can judge each code unit and the GBK conversion comes last.

// A character that stands in for a backslash inside stored texts (U+2400, SYMBOL FOR NULL).
inline constexpr char16_t backslashPlaceholder = u'\u2400';

// Lone surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

std::string gbkToUtf8(std::string_view gbk);

// The UTF-8 form of a text that a caller stores as a string value: every backslash is kept as
// the placeholder, so that it later reaches the JSON text unescaped.
std::string gbkToStoredUtf8(std::string_view gbk);

// A result text for the caller: every placeholder turns back into a backslash.
std::string toCallerGbk(std::u16string text);

}  // namespace vextral::json
