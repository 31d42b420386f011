// Character-set decoding of the Windows build, over the system's code pages.
#include <windows.h>

#include <climits>

#include "http/charset.h"

namespace vextral {

std::optional<std::u16string> decodeWithSystem(const CharsetEntry& charset,
                                               std::string_view bytes) {
    if (!IsValidCodePage(charset.codePage))
        return std::nullopt;
    // MultiByteToWideChar fails on a length of zero, so without this an empty body would count as
    // one that cannot be decoded.
    if (bytes.empty())
        return std::u16string();
    if (bytes.size() > INT_MAX)
        return std::nullopt;
    const int size = static_cast<int>(bytes.size());
    // With no buffer the call only counts the UTF-16 units. As the input size is explicit, no
    // closing zero is counted or written.
    int length = MultiByteToWideChar(charset.codePage, 0, bytes.data(), size, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::u16string text(length, u'\0');
    MultiByteToWideChar(charset.codePage, 0, bytes.data(), size,
                        reinterpret_cast<wchar_t*>(text.data()), length);
    return text;
}

}  // namespace vextral
