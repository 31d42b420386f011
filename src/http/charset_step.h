#pragma once

#include <string>
#include <string_view>

namespace vextral {

// The character set that a page declares in a meta tag within its first 1024 bytes, as the
// pattern "<meta.+?charset=[^\w]?([-\w]+)" finds it (letter case ignored); empty when none.
std::string declaredCharset(std::string_view pageText);

// The API client's result text: the body as GBK text up to its first zero byte; when the page
// declares another character set than "gbk" or "gb2312" and it can be decoded, the body decoded
// from it (again up to the first zero character).
std::string bodyAsText(std::string_view body);

}  // namespace vextral
