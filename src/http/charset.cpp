/*
 * Maps a character-set name to its code page and iconv name, and decodes bytes by it.
 * decodeCharset looks the name up in a fixed table, decodes UTF-8 with the program's own converter
 * and leaves the other entries to decodeWithSystem. The table is constant and lives as long as the
 * program, so a pointer from findCharset never dangles and nobody frees it.
 */
#include "http/charset.h"

#include "text/gbk.h"

namespace vextral {
namespace {

constexpr unsigned kUtf8CodePage = 65001;

// The names a page may declare. UTF-8 is decoded by our own converter in both builds, so a
// malformed page reads the same everywhere.
constexpr CharsetEntry kCharsets[] = {
    {"utf-8", kUtf8CodePage, "UTF-8"},
    {"utf8", kUtf8CodePage, "UTF-8"},
    {"gbk", 936, "CP936"},
    {"gb2312", 936, "CP936"},
    {"x-gbk", 936, "CP936"},
    {"cp936", 936, "CP936"},
    {"windows-936", 936, "CP936"},
    {"big5", 950, "CP950"},
    {"shift_jis", 932, "CP932"},
    {"shift-jis", 932, "CP932"},
    {"sjis", 932, "CP932"},
    {"x-sjis", 932, "CP932"},
    {"euc-jp", 20932, "EUC-JP"},
    {"euc-kr", 949, "CP949"},
    {"ks_c_5601-1987", 949, "CP949"},
    {"us-ascii", 20127, "ASCII"},
    {"ascii", 20127, "ASCII"},
    {"koi8-r", 20866, "KOI8-R"},
    {"koi8-u", 21866, "KOI8-U"},
    {"iso-8859-1", 28591, "ISO-8859-1"},
    {"latin1", 28591, "ISO-8859-1"},
    {"iso-8859-2", 28592, "ISO-8859-2"},
    {"iso-8859-5", 28595, "ISO-8859-5"},
    {"iso-8859-7", 28597, "ISO-8859-7"},
    {"iso-8859-9", 28599, "ISO-8859-9"},
    {"iso-8859-15", 28605, "ISO-8859-15"},
    {"windows-1250", 1250, "CP1250"},
    {"windows-1251", 1251, "CP1251"},
    {"windows-1252", 1252, "CP1252"},
    {"windows-1253", 1253, "CP1253"},
    {"windows-1254", 1254, "CP1254"},
    {"windows-1255", 1255, "CP1255"},
    {"windows-1256", 1256, "CP1256"},
    {"windows-1257", 1257, "CP1257"},
    {"windows-1258", 1258, "CP1258"},
};

// Only `a` is folded to lower case, and only its ASCII letters, so `b` must already be in lower
// case, as the names in kCharsets are. A table name with a capital letter would never match.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i])
            return false;
    }
    return true;
}

}  // namespace

const CharsetEntry* findCharset(std::string_view name) {
    for (const CharsetEntry& entry : kCharsets) {
        if (equalsNoCase(name, entry.name))
            return &entry;
    }
    return nullptr;
}

std::optional<std::u16string> decodeCharset(std::string_view name, std::string_view bytes) {
    const CharsetEntry* entry = findCharset(name);
    if (entry == nullptr)
        return std::nullopt;
    // Chosen by code page, so "utf-8" and "utf8" both come here. A leading byte order mark is
    // taken off first, so that it does not count as page text.
    if (entry->codePage == kUtf8CodePage)
        return utf8ToUtf16(withoutUtf8ByteOrderMark(bytes));
    return decodeWithSystem(*entry, bytes);
}

}  // namespace vextral
