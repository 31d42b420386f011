/*
 * Carries JSON texts between GBK and UTF-8 by way of UTF-16. Text to be stored has its backslashes
 * swapped for the placeholder in the UTF-16 step, where a GBK trail byte 0x5C can no longer pass
 * for a backslash. Results for the caller take the opposite way and end in GBK.
 */
#include "text/json_codec.h"

#include <algorithm>

#include "text/gbk.h"

namespace vextral::json {

std::string utf16ToUtf8(std::u16string_view text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The low half is consumed
            // here, or the next round would take it for a lone surrogate.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            utf8.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | (code >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            utf8.push_back(static_cast<char>(0xE0 | (code >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            utf8.push_back(static_cast<char>(0xF0 | (code >> 18)));
            utf8.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return utf8;
}

std::string gbkToUtf8(std::string_view gbk) {
    return utf16ToUtf8(gbkToUtf16(gbk));
}

std::string gbkToStoredUtf8(std::string_view gbk) {
    std::u16string text = gbkToUtf16(gbk);
    std::replace(text.begin(), text.end(), u'\\', backslashPlaceholder);
    return utf16ToUtf8(text);
}

std::string toCallerGbk(std::u16string text) {
    // The swap has to come before the GBK step, which would otherwise encode the placeholder
    // itself.
    std::replace(text.begin(), text.end(), backslashPlaceholder, u'\\');
    return utf16ToGbk(text);
}

}  // namespace vextral::json
