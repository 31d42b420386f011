// The conversions that both builds share.
#include "text/gbk.h"

namespace vextral {

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string text;
    size_t i = 0;
    auto byteAt = [&](size_t at) { return static_cast<unsigned char>(utf8[at]); };
    while (i < utf8.size()) {
        unsigned char lead = byteAt(i);
        // The top bits of the lead byte give the length: 0xE4 >> 4 is 14, so three bytes. A stray
        // continuation byte (0x80 to 0xBF) matches no case and gets 0.
        int length = lead < 0x80         ? 1
                     : (lead >> 5) == 6  ? 2
                     : (lead >> 4) == 14 ? 3
                     : (lead >> 3) == 30 ? 4
                                         : 0;
        char32_t code = length == 1   ? lead
                        : length == 2 ? lead & 0x1F
                        : length == 3 ? lead & 0x0F
                                      : lead & 0x07;
        // This check comes before the loop, so a sequence cut off at the end is never read past
        // the text.
        bool valid = length > 0 && i + length <= utf8.size();
        for (int k = 1; valid && k < length; ++k) {
            if ((byteAt(i + k) & 0xC0) != 0x80)
                valid = false;
            code = (code << 6) | (byteAt(i + k) & 0x3F);
        }
        // The smallest code each length may carry, which rejects overlong forms: C0 80 decodes to
        // 0, below 0x80. Length 0 never gets here as valid.
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid &&
            (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) {
            valid = false;
        }
        if (!valid) {
            // One byte is skipped, not the whole sequence, so the bytes after it are judged
            // afresh: E4 41 gives U+FFFD and then "A".
            text.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper and lower ten bits give the pair D83D DE00.
            code -= 0x10000;
            text.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return text;
}

std::size_t gbkCharLength(std::string_view gbk, std::size_t at) {
    const auto lead = static_cast<unsigned char>(gbk[at]);
    if (lead < 0x81 || lead > 0xFE || at + 1 >= gbk.size()) {
        return 1;
    }
    const auto trail = static_cast<unsigned char>(gbk[at + 1]);
    return trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 1;
}

std::size_t findLastAsciiChar(std::string_view gbk, char ascii) {
    std::size_t last = std::string_view::npos;
    // The scan has to run from the front: seen from the end, a byte 0x5C could be a backslash or a
    // trail byte.
    for (std::size_t i = 0; i < gbk.size(); i += gbkCharLength(gbk, i)) {
        if (gbk[i] == ascii) {
            last = i;
        }
    }
    return last;
}

std::string utf8ToGbk(std::string_view utf8) {
    return utf16ToGbk(utf8ToUtf16(utf8));
}

std::string_view withoutUtf8ByteOrderMark(std::string_view utf8) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    return utf8.substr(0, kByteOrderMark.size()) == kByteOrderMark
               ? utf8.substr(kByteOrderMark.size())
               : utf8;
}

std::string utf8ReplyToGbk(std::string_view utf8) {
    return utf8ToGbk(withoutUtf8ByteOrderMark(utf8));
}

}  // namespace vextral
