// Character-set decoding of the native build, over iconv.
#include "http/charset.h"
#include "text/iconv_converter.h"

namespace vextral {

std::optional<std::u16string> decodeWithSystem(const CharsetEntry& charset,
                                               std::string_view bytes) {
    IconvConverter converter(kHostUtf16, charset.iconvName);
    if (!converter.valid())
        return std::nullopt;
    // A malformed or cut-off sequence: the offending byte becomes U+FFFD and decoding goes on
    // after it.
    return converter.convertToUtf16(bytes, u'\uFFFD', 1);
}

}  // namespace vextral
