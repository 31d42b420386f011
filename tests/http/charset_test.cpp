/*
 * Checks the way from a page's raw bytes to the text made of them. declaredCharset finds a name in
 * a meta tag, decodeCharset turns bytes in that charset into UTF-16, and bodyAsText does the whole
 * step and gives a GBK string. A page with no declaration, a GBK family name or an unknown name
 * keeps its bytes.
 */
#include <gtest/gtest.h>

#include "http/charset.h"
#include "http/charset_step.h"
#include "text/gbk.h"

namespace vextral {
namespace {

// The name comes back in the page's own spelling (Big5), without the quote before it. In the last
// case 1020 spaces leave room for only "<met" within the 1024 bytes, so the pattern finds nothing.
TEST(DeclaredCharset, IsFoundByTheMetaPatternInTheFirst1024Bytes) {
    const std::pair<std::string, std::string> cases[] = {
        {"<html><meta charset=\"utf-8\"></html>", "utf-8"},
        {"<META http-equiv=\"Content-Type\" content=\"text/html; CHARSET=gb2312\">", "gb2312"},
        {"<meta charset=Big5>", "Big5"},
        {"<meta name=\"x\"><p>charset=utf-8</p>", "utf-8"},  // ".+?" runs on to the word
        {"<html><body>no declaration</body></html>", ""},
        {std::string(1020, ' ') + "<meta charset=\"utf-8\">", ""},  // past the first 1024 bytes
    };
    for (const auto& [page, charset] : cases)
        EXPECT_EQ(declaredCharset(page), charset) << page;
}

struct DecodeCase {
    const char* charset;
    std::string bytes;
    std::u16string text;
};

// In the second case a three-byte character is cut after two bytes, and each of those two becomes
// its own U+FFFD.
TEST(Charsets, DecodeTheDeclaredNames) {
    const DecodeCase cases[] = {
        {"utf-8", "\xE4\xB8\xAD", u"中"},
        {"UTF-8", "a\xE4\xB8", u"a\uFFFD\uFFFD"},
        {"big5", "\xA4\xA4", u"中"},
        {"shift_jis", "\x92\x86", u"中"},
        {"euc-jp", "\xC3\xE6", u"中"},
        {"euc-kr", "\xC7\xD1", u"한"},
        {"GBK", "\xD6\xD0", u"中"},
        {"iso-8859-1", "\xE9", u"é"},
        {"windows-1251", "\xC0", u"А"},
        {"koi8-r", "\xE1", u"А"},
        {"us-ascii", "ok", u"ok"},
        // A byte-order mark before a UTF-8 page is not text; one inside it is.
        {"utf-8", "\xEF\xBB\xBF[1]", u"[1]"},
        {"utf-8", "a\xEF\xBB\xBF", u"a\uFEFF"},
    };
    for (const DecodeCase& c : cases) {
        std::optional<std::u16string> text = decodeCharset(c.charset, c.bytes);
        ASSERT_TRUE(text.has_value()) << c.charset;
        EXPECT_EQ(*text, c.text) << c.charset;
    }
    EXPECT_EQ(decodeCharset("x-no-such-charset", "abc"), std::nullopt);
    // GBK's superset: its pages stay raw GBK like "gbk" pages (not every system decodes it).
    EXPECT_EQ(decodeCharset("gb18030", "abc"), std::nullopt);
    EXPECT_EQ(decodeCharset("", "abc"), std::nullopt);
}

TEST(BodyAsText, DecodesDeclaredCharsetsAndKeepsGbkRaw) {
    const std::string utf8Page = "<meta charset=\"utf-8\"><p>\xE8\xBF\x9E\xE6\x8E\xA5</p>";
    EXPECT_EQ(bodyAsText(utf8Page), "<meta charset=\"utf-8\"><p>连接</p>");
    const std::string gbkPage = "<meta charset=\"gbk\"><p>连接</p>";  // GBK bytes
    EXPECT_EQ(bodyAsText(gbkPage), gbkPage);
    const std::string gb2312Page = "<meta charset=gb2312>\xE8\xBF\x9E";  // left raw, even so
    EXPECT_EQ(bodyAsText(gb2312Page), gb2312Page);
    const std::string plain = "<p>\xE8\xBF\x9E</p>";
    EXPECT_EQ(bodyAsText(plain), plain);
    const std::string unknown = "<meta charset=x-klingon>\xE8\xBF\x9E";
    EXPECT_EQ(bodyAsText(unknown), unknown);
    // 中 is A4 A4 in Big5 but D6 D0 in GBK, so bytes left raw would fail here.
    const std::string big5Page = "<meta charset=big5>\xA4\xA4";
    EXPECT_EQ(bodyAsText(big5Page), "<meta charset=big5>中");
}

TEST(BodyAsText, EndsAtTheFirstZeroByte) {
    EXPECT_EQ(bodyAsText(std::string("ab\0cd", 5)), "ab");
    // The length counts 20 bytes of tag, 3 of 中, the zero and 4 of tail; without it the string
    // would already end before the zero.
    const std::string utf8Page("<meta charset=utf-8>\xE4\xB8\xAD\0tail", 28);
    EXPECT_EQ(bodyAsText(utf8Page), "<meta charset=utf-8>中");
}

}  // namespace
}  // namespace vextral
