#pragma once

#include <string>
#include <string_view>

#include "text/gbk.h"

namespace vextral {

// GBK texts at the Win32 boundary: the wide functions get UTF-16 converted with code page 936,
// so the window shows the same text whatever the system's code page.
inline std::wstring toWide(std::string_view gbk) {
    const std::u16string text = gbkToUtf16(gbk);
    return std::wstring(text.begin(), text.end());
}

inline std::string fromWide(std::wstring_view text) {
    return utf16ToGbk(std::u16string(text.begin(), text.end()));
}

}  // namespace vextral
