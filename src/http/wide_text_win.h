#pragma once

#include <string>
#include <string_view>

#include "text/gbk.h"

namespace vextral {

// GBK text as the UTF-16 text the wide Windows functions take, and back.
inline std::wstring toWide(std::string_view gbk) {
    std::u16string text = gbkToUtf16(gbk);
    return std::wstring(text.begin(), text.end());
}

inline std::string fromWide(std::wstring_view text) {
    return utf16ToGbk(std::u16string(text.begin(), text.end()));
}

}  // namespace vextral
