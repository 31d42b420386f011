// GBK conversions of the native build, over iconv's CP936 tables.
#include "text/gbk.h"
#include "text/iconv_converter.h"

namespace vextral {

std::u16string gbkToUtf16(std::string_view gbk) {
    IconvConverter converter(kHostUtf16, "CP936");
    // An invalid byte (a lone lead byte at the end included) becomes U+FFFD, and decoding resumes
    // after it.
    return converter.convertToUtf16(gbk, u'\uFFFD', 1);
}

std::string utf16ToGbk(std::u16string_view text) {
    IconvConverter converter("CP936", "UTF-16LE");
    if (!converter.valid())
        return {};
    // An unconvertible character or a lone surrogate: one "?" per UTF-16 unit skipped.
    return converter.convert(toUtf16LeBytes(text), "?", 2);
}

}  // namespace vextral
