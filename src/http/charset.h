#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vextral {

// A character set that a web page may declare, and how each build decodes it: the Windows build
// through the code page, the native build through iconv under the given name.
struct CharsetEntry {
    std::string_view name;
    unsigned codePage;
    const char* iconvName;
};

// The entry of a declared character-set name (letter case ignored), or nullptr when the name is
// not one the clients decode.
const CharsetEntry* findCharset(std::string_view name);

// Decodes `bytes` from the named character set; no value when the name is unknown. Malformed
// input does not fail: it becomes U+FFFD.
std::optional<std::u16string> decodeCharset(std::string_view name, std::string_view bytes);

// The platform half of decodeCharset (charset_win.cpp, charset_iconv.cpp); no value when the
// system has no converter for the entry.
std::optional<std::u16string> decodeWithSystem(const CharsetEntry& charset, std::string_view bytes);

}  // namespace vextral
