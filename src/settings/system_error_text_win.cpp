/*
 * Fetches the wording into a fixed buffer, trims its tail and converts it; a failed lookup and a
 * text of blanks alone both end in the numbered fallback.
 */
#include "settings/system_error_text_win.h"

#include <array>

#include "text/wide_text_win.h"

namespace vextral {

std::string systemErrorText(DWORD code) {
    std::array<wchar_t, 1024> buffer{};
    // Inserts stay as they are, because no arguments are passed for placeholders such as %1.
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                       buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
    while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' ||
                          buffer[length - 1] == L' ' || buffer[length - 1] == L'\t')) {
        --length;
    }
    if (length == 0) {
        return "错误代码 " + std::to_string(code);
    }
    return fromWide(std::wstring_view(buffer.data(), length));
}

}  // namespace vextral
