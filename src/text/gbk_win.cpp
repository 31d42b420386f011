// GBK conversions of the Windows build, over the system's code page 936 tables (never the
// current ANSI code page, so every locale shows and stores the same text).
#include <windows.h>

#include "text/gbk.h"

namespace vextral {
namespace {

constexpr UINT kGbkCodePage = 936;

bool decodeStrict(std::string_view gbk, std::u16string& text) {
    if (gbk.empty())
        return true;
    int length = MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, gbk.data(),
                                     static_cast<int>(gbk.size()), nullptr, 0);
    if (length <= 0)
        return false;
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, gbk.data(),
                        static_cast<int>(gbk.size()), wide.data(), length);
    text.append(wide.begin(), wide.end());
    return true;
}

}  // namespace

std::u16string gbkToUtf16(std::string_view gbk) {
    std::u16string text;
    if (decodeStrict(gbk, text))
        return text;
    // Some bytes are not GBK: decode character by character, marking each bad byte.
    text.clear();
    size_t i = 0;
    while (i < gbk.size()) {
        bool doubleByte =
            IsDBCSLeadByteEx(kGbkCodePage, static_cast<BYTE>(gbk[i])) && i + 1 < gbk.size();
        size_t length = doubleByte ? 2 : 1;
        if (decodeStrict(gbk.substr(i, length), text)) {
            i += length;
        } else {
            text.push_back(u'\uFFFD');
            ++i;
        }
    }
    return text;
}

std::string utf16ToGbk(std::u16string_view text) {
    if (text.empty())
        return {};
    auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    int units = static_cast<int>(text.size());
    int length = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide, units, nullptr, 0,
                                     "?", nullptr);
    if (length <= 0)
        return {};
    std::string gbk(length, '\0');
    WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide, units, gbk.data(), length, "?",
                        nullptr);
    return gbk;
}

}  // namespace vextral
