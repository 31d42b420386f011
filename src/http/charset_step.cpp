/*
 * Finds the character set that a page declares and brings its body to GBK text, cut at the first
 * zero.
 */
#include "http/charset_step.h"

#include <optional>

#include "http/charset.h"
#include "text/gbk.h"
#include "text/regex_object.h"

namespace vextral {
namespace {

std::string_view upToZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

}  // namespace

std::string declaredCharset(std::string_view pageText) {
    RegexObject regex;
    if (!regex.search("<meta.+?charset=[^\\w]?([-\\w]+)", pageText.substr(0, 1024)))
        return {};
    return regex.matchCount() > 0 ? regex.groupText(1, 1) : std::string();
}

std::string bodyAsText(std::string_view body) {
    std::string_view text = upToZero(body);
    const std::string charset = declaredCharset(text);
    if (charset.empty() || charset == "gbk" || charset == "gb2312")
        return std::string(text);
    // Decodes the whole body, not the cut text, because the decoded result gets its own cut below.
    // An unknown name gives no value, and the bytes then pass through unconverted.
    std::optional<std::u16string> decoded = decodeCharset(charset, body);
    if (!decoded)
        return std::string(text);
    return std::string(upToZero(utf16ToGbk(*decoded)));
}

}  // namespace vextral
