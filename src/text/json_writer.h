#pragma once

#include <string>

#include "text/json_value.h"

namespace vextral::json {

// Appends the compact JSON text of `value`: no white space, members in member order, finite
// numbers in their JavaScript text form and other numbers as null. Strings are quoted with the
// two-character escapes for quote, backslash, backspace, form feed, LF, CR and tab, and "\u" with
// four lower-case hex digits for the other control characters and for the invisible or
// line-breaking characters that script engines treat specially (U+007F-U+009F, U+00AD,
// U+0600-U+0604, U+070F, U+17B4, U+17B5, U+200C-U+200F, U+2028-U+202F, U+2060-U+206F, U+FEFF,
// U+FFF0-U+FFFF). Every other character, Chinese ones included, is written as it is.
void writeCompactJson(const Json& value, std::u16string& out);

}  // namespace vextral::json
