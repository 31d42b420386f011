#include "text/system_code_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vextral {
namespace {

std::string shown(std::u16string_view text) {
    std::string units;
    for (const char16_t unit : text) {
        char hex[8];
        std::snprintf(hex, sizeof(hex), "U+%04X ", static_cast<unsigned>(unit));
        units += hex;
    }
    return units;
}

// Each word against the Western (1252), Japanese (932) and Simplified Chinese (936) code pages
// and UTF-8, passed explicitly so that the prefix's own code page does not matter.
TEST(SystemCodePage, AWordSurvivesOnlyACodePageThatHoldsEachOfItsCharacters) {
    struct Case {
        std::u16string text;
        bool in1252;
        bool in932;
        bool in936;
        bool inUtf8;
    };
    const Case cases[] = {
        {u"", true, true, true, true},
        {u"-l sn.example.com:7777 -c g_1", true, true, true, true},
        {u"\"C:\\ProgramData\\Vextral\\edge_vextral.exe\"", true, true, true, true},
        // A fullwidth quote: best fit to '"' in 1252, a character of its own in 932 and 936.
        {u"x\uFF02 -a static:0", false, true, true, true},
        // A fullwidth backslash: likewise, best fit to '\' in 1252.
        {u"\uFF3C\"", false, true, true, true},
        // The yen sign: a character of 1252, best fit to '\' in 932, missing from GBK.
        {u"\u00A5", true, false, false, true},
        // Pinyin é is in GBK, not in 932.
        {u"caf\u00E9", true, false, true, true},
        // Simplified 连 is not in 932; its traditional form 連 is, and GBK holds both.
        {u"\u8FDE\u63A5", false, false, true, true},
        {u"\u9023\u63A5", false, true, true, true},
        {u"\uAE40", false, false, false, true},  // Hangul: in none of the three
        // A lone surrogate comes back as U+FFFD even from UTF-8.
        {std::u16string(1, u'\xD800'), false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.text));
        EXPECT_EQ(survivesCodePage(c.text, 1252), c.in1252);
        EXPECT_EQ(survivesCodePage(c.text, 932), c.in932);
        EXPECT_EQ(survivesCodePage(c.text, 936), c.in936);
        EXPECT_EQ(survivesCodePage(c.text, 65001), c.inUtf8);
    }
}

TEST(SystemCodePage, AnUnknownCodePageKeepsNoTextAndEverySystemKeepsPlainOptions) {
    EXPECT_FALSE(survivesCodePage(u"a", 12345));
    EXPECT_TRUE(survivesSystemCodePage(u"-x 1 -l sn:1 -c g"));
}

}  // namespace
}  // namespace vextral
