// The code-page check of the Windows build, over the system's own conversion tables.
#include <windows.h>

#include <optional>
#include <string>

#include "text/system_code_page.h"

namespace vextral {
namespace {

// The text in the code page; nothing when the conversion fails. Where the code page allows it,
// no best fit is made and a character replaced by the default character fails the conversion.
// UTF-7 and UTF-8 take neither the flag nor the question; some other code pages (ISO-2022,
// ISCII) refuse the flag with ERROR_INVALID_FLAGS: for those the round trip alone decides.
std::optional<std::string> toCodePage(std::u16string_view text, UINT codePage) {
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int units = static_cast<int>(text.size());
    const bool exact = codePage != CP_UTF7 && codePage != CP_UTF8;
    DWORD flags = exact ? WC_NO_BEST_FIT_CHARS : 0;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultQuestion = exact ? &usedDefault : nullptr;
    int length =
        WideCharToMultiByte(codePage, flags, wide, units, nullptr, 0, nullptr, usedDefaultQuestion);
    if (length <= 0 && exact && GetLastError() == ERROR_INVALID_FLAGS) {
        flags = 0;
        length = WideCharToMultiByte(codePage, flags, wide, units, nullptr, 0, nullptr,
                                     usedDefaultQuestion);
    }
    if (length <= 0 || usedDefault) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(codePage, flags, wide, units, bytes.data(), length, nullptr,
                            usedDefaultQuestion) != length ||
        usedDefault) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::u16string> fromCodePage(const std::string& bytes, UINT codePage) {
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    if (length <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length) != length) {
        return std::nullopt;
    }
    return std::u16string(wide.begin(), wide.end());
}

}  // namespace

bool survivesCodePage(std::u16string_view text, unsigned codePage) {
    if (text.empty()) {
        return true;
    }
    const std::optional<std::string> bytes = toCodePage(text, codePage);
    if (!bytes) {
        return false;
    }
    // The way back proves what the way there cannot report: a best fit the flag did not prevent
    // (or a code page that took no flag) gives other characters back.
    const std::optional<std::u16string> back = fromCodePage(*bytes, codePage);
    return back && *back == text;
}

bool survivesSystemCodePage(std::u16string_view text) {
    // The launcher's manifest names no active code page of its own, so GetACP is the system's,
    // which the edge gets too.
    return survivesCodePage(text, GetACP());
}

}  // namespace vextral
