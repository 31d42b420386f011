#include "text/gbk.h"

#include <gtest/gtest.h>

namespace vextral {
namespace {

TEST(Gbk, RoundTripsChineseAndAscii) {
    const std::string gbk = "连接成功 OK";  // compiled to GBK bytes
    const std::u16string utf16 = u"连接成功 OK";
    EXPECT_EQ(gbkToUtf16(gbk), utf16);
    EXPECT_EQ(utf16ToGbk(utf16), gbk);
    EXPECT_EQ(utf8ToGbk("\xE8\xBF\x9E\xE6\x8E\xA5\xE6\x88\x90\xE5\x8A\x9F OK"), gbk);
}

TEST(Gbk, InvalidInputGetsDefinedResults) {
    struct Case {
        std::string gbk;
        std::u16string expected;
    };
    const Case cases[] = {
        {"a\x81\x7F"
         "b",
         u"a\uFFFD\x7F"
         "b"},                       // 0x7F cannot trail a lead byte
        {"ab\x81", u"ab\uFFFD"},     // lead byte cut off at the end
        {"\x81\x20x", u"\uFFFD x"},  // lead byte followed by a byte that cannot trail
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gbkToUtf16(c.gbk), c.expected) << c.gbk;
    }
    EXPECT_EQ(utf16ToGbk(u"x\u0E01\U0001F600y"), "x???y");  // not in GBK; the emoji is two units
    EXPECT_EQ(utf16ToGbk(std::u16string(1, u'\xD800')), "?");
    EXPECT_EQ(utf8ToGbk("a\xC3(b"), "a?(b");
    EXPECT_EQ(utf8ToGbk("\xE4\xB8"), "??");
}

TEST(Gbk, EmptyTexts) {
    EXPECT_EQ(gbkToUtf16(""), u"");
    EXPECT_EQ(utf16ToGbk(u""), "");
    EXPECT_EQ(utf8ToGbk(""), "");
}

// Replies from the network lose the byte-order mark that many servers put first, so the JSON
// behind it parses; a mark anywhere else, or a text without one, is converted as it stands.
TEST(Gbk, RepliesLoseALeadingByteOrderMark) {
    EXPECT_EQ(utf8ReplyToGbk("\xEF\xBB\xBF[{\"ver\":\"1.1\"}]"), "[{\"ver\":\"1.1\"}]");
    EXPECT_EQ(utf8ReplyToGbk("\xEF\xBB\xBF\xE4\xB8\xAD"), "中");
    EXPECT_EQ(utf8ReplyToGbk("[]"), "[]");
    EXPECT_EQ(utf8ReplyToGbk("\xEF\xBB\xBF"), "");
    EXPECT_EQ(utf8ReplyToGbk("\xEF\xBB"), "??") << "a cut mark is no mark";
    EXPECT_EQ(utf8ReplyToGbk("a\xEF\xBB\xBF"), "a?");
}

// Every byte scan steps over double-byte characters whole: a trail byte 0x5C ("\\") or a
// trail that looks like an ASCII letter is never a character of its own.
TEST(Gbk, CharacterLengthsAndTheLastAsciiCharacter) {
    struct Case {
        std::string text;
        std::size_t at;
        std::size_t length;
    };
    const Case lengths[] = {
        {"a", 0, 1},         {"\xD6\xD0", 0, 2},  // 中
        {"\x81\x5C", 0, 2},                       // lead byte with trail "\\"
        {"\x81\x41", 0, 2},                       // trail "A"
        {"\x81\x7F", 0, 1},                       // 0x7F is no trail byte
        {"\x81\x30", 0, 1},                       // nor is a digit
        {"\x81", 0, 1},                           // cut off at the end
        {"\xFF\x41", 0, 1},                       // 0xFF is no lead byte
        {"a\xB1\xBE", 1, 2},                      // 本
    };
    for (const Case& c : lengths) {
        EXPECT_EQ(gbkCharLength(c.text, c.at), c.length) << testing::PrintToString(c.text);
    }
    EXPECT_EQ(findLastAsciiChar("C:\\\x81\x5C.exe", '\\'), 2u);
    EXPECT_EQ(findLastAsciiChar("\x81\x5C", '\\'), std::string_view::npos);
    EXPECT_EQ(findLastAsciiChar("\x81\x30\\", '\\'), 2u);
}

}  // namespace
}  // namespace vextral
