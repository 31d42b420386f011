// Character-set decoding of the native build, over iconv.
#include "http/charset.h"
#include "text/iconv_converter.h"

namespace vextral {

std::optional<std::u16string> decodeWithSystem(const CharsetEntry& charset,
                                               std::string_view bytes) {
    IconvConverter converter("UTF-16LE", charset.iconvName);
    if (!converter.valid())
        return std::nullopt;
    // A malformed or cut-off sequence: the offending byte becomes U+FFFD and decoding goes on
    // after it.
    return fromUtf16LeBytes(converter.convert(bytes, "\xFD\xFF", 1));
}

}  // namespace vextral
