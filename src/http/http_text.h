#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vextral {

// Text helpers of the HTTP clients. Texts are GBK: searches step over double-byte characters
// whole, so an ASCII marker never matches inside one.

// Removes spaces and full-width spaces (GBK A1 A1) from both ends; tabs and line breaks stay.
std::string trimSpaces(std::string_view text);

// Byte offset of the first occurrence of `needle`, letter case ignored; npos when there is none.
size_t findNoCase(std::string_view text, std::string_view needle);
bool containsNoCase(std::string_view text, std::string_view needle);
// Removes every occurrence of `needle`, letter case ignored.
std::string removeAllNoCase(std::string_view text, std::string_view needle);
// Removes every occurrence of `needle`, exact comparison.
std::string removeAll(std::string_view text, std::string_view needle);

// Splits at CR LF; a text ending in CR LF gives an empty last piece, an empty text one piece.
std::vector<std::string> splitCrLf(std::string_view text);

}  // namespace vextral
