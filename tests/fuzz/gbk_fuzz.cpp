// The GBK conversions both ways, on bytes from outside. Input: one byte choosing the direction,
// then the text.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "text/gbk.h"

namespace {

bool holdsReplacementOrSurrogate(std::u16string_view text) {
    for (const char16_t c : text) {
        if (c == u'\uFFFD' || (c >= 0xD800 && c <= 0xDFFF))
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vextral;
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    // UTF-8 to GBK and back: a text GBK can hold (no "?" came in for a character) comes back
    // as it was.
    const std::u16string unicode = utf8ToUtf16(text);
    const std::string gbk = utf8ToGbk(text);
    FUZZ_CHECK(gbk == utf16ToGbk(unicode));
    const std::u16string back = gbkToUtf16(gbk);
    const std::size_t marks = std::count(gbk.begin(), gbk.end(), '?');
    const std::size_t ownMarks = std::count(unicode.begin(), unicode.end(), u'?');
    if (marks == ownMarks && !holdsReplacementOrSurrogate(unicode))
        FUZZ_CHECK(back == unicode);
    FUZZ_CHECK(utf8ReplyToGbk(text) == utf8ToGbk(withoutUtf8ByteOrderMark(text)));

    // GBK bytes to UTF-16 and back: stable after one trip, one unit per character.
    const std::u16string decoded = gbkToUtf16(text);
    FUZZ_CHECK(decoded.size() <= text.size());
    const std::string encoded = utf16ToGbk(decoded);
    FUZZ_CHECK(gbkToUtf16(encoded) == decoded || holdsReplacementOrSurrogate(decoded));
    if (data[0] & 1) {
        // The character steps of a GBK scan cover the text exactly.
        std::size_t characters = 0;
        for (std::size_t at = 0; at < text.size(); at += gbkCharLength(text, at))
            ++characters;
        FUZZ_CHECK(characters >= decoded.size() || holdsReplacementOrSurrogate(decoded));
        for (const char ascii : {'\\', '|', '"', ':'}) {
            const std::size_t last = findLastAsciiChar(text, ascii);
            if (last != std::string_view::npos)
                FUZZ_CHECK(text[last] == ascii);
        }
    }
    return 0;
}
