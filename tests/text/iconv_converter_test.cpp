/*
 * Checks conversion between encodings through one converter object, built from the target encoding
 * first and the source encoding second. Input that cannot be converted has to come out as the
 * caller's replacement while the text after it is still converted, and output has to be complete
 * even when it is far longer than the input. A converter for an unknown encoding reports itself
 * invalid and then gives empty results instead of failing.
 */
#include "text/iconv_converter.h"

#include <gtest/gtest.h>

namespace vextral {
namespace {

TEST(IconvConverter, ReplacesWhatCannotBeConvertedAndMovesOn) {
    struct Case {
        const char* to;
        const char* from;
        std::string input;
        // Bytes passed over after each replacement. With 1, the 0x7F after a bad 0x81 is read
        // again and survives, and a cut-off E4 B8 gives two replacements; UTF-16 input uses 2 so
        // that reading stays aligned to whole units.
        std::size_t skip;
        std::string expected;
    };
    const Case cases[] = {
        {"UTF-8", "CP936", "a\x81\x7F!", 1, "a<?>\x7F!"},  // 0x7F cannot trail 0x81
        {"UTF-8", "UTF-8", "a\xE4\xB8", 1, "a<?><?>"},     // cut off at the end
        {"CP936", "UTF-16LE", std::string("x\0\0\xD8y\0", 6), 2, "x<?>y"},  // lone surrogate
        {"CP936", "UTF-16LE", std::string("\x01\x0E", 2), 2, "<?>"},        // Thai: not in GBK
        {"UTF-8", "UTF-8", "\xFF\xFE", 0, "<?><?>"},                        // skip 0 still moves on
        {"UTF-8", "CP936", "\xD6\xD0", 1, "\xE4\xB8\xAD"},                  // 中
    };
    for (const Case& c : cases) {
        IconvConverter converter(c.to, c.from);
        ASSERT_TRUE(converter.valid()) << c.from << " to " << c.to;
        EXPECT_EQ(converter.convert(c.input, "<?>", c.skip), c.expected) << c.input;
    }
}

TEST(IconvConverter, OutputLongerThanOneBufferIsComplete) {
    IconvConverter converter("UTF-16LE", "UTF-8");
    const std::string input(10000, 'x');
    EXPECT_EQ(converter.convert(input, "?", 1), toUtf16LeBytes(std::u16string(10000, u'x')));
}

// Outputs longer than their input grow their room as they go.
TEST(IconvConverter, OutputLongerThanTheInputIsComplete) {
    std::string gbk;
    std::string utf8;
    for (int i = 0; i < 5000; ++i) {
        gbk += "\xD6\xD0";
        utf8 += "\xE4\xB8\xAD";
    }
    IconvConverter converter("UTF-8", "CP936");
    // The 5000 two-byte characters become 15000 bytes, and the lone lead byte at the end must
    // still add its replacement after them.
    EXPECT_EQ(converter.convert(gbk + "\x81", "?", 1), utf8 + "?");
}

TEST(IconvConverter, ConvertsToUtf16InTheHostsOrder) {
    IconvConverter converter(kHostUtf16, "UTF-8");
    ASSERT_TRUE(converter.valid());
    const std::string tail(10000, 'x');
    EXPECT_EQ(converter.convertToUtf16("a\xE4\xB8\xAD\xFF\xF0\x9F\x98\x80" + tail, u'?', 1),
              u"a中?\U0001F600" + std::u16string(10000, u'x'));
    EXPECT_EQ(converter.convertToUtf16("", u'?', 1), u"");
}

TEST(IconvConverter, UnknownEncodingGivesNothing) {
    IconvConverter converter("UTF-16LE", "x-no-such-encoding");
    EXPECT_FALSE(converter.valid());
    EXPECT_EQ(converter.convert("abc", "?", 1), "");
    EXPECT_EQ(converter.convertToUtf16("abc", u'?', 1), u"");
}

TEST(Utf16LeBytes, RoundTripAndDropAnOddLastByte) {
    const std::u16string text = u"a中\U0001F600";
    const std::string bytes = toUtf16LeBytes(text);
    EXPECT_EQ(bytes, std::string("a\0\x2D\x4E\x3D\xD8\x00\xDE", 8));
    EXPECT_EQ(fromUtf16LeBytes(bytes), text);
    EXPECT_EQ(fromUtf16LeBytes(bytes + "z"), text);
}

}  // namespace
}  // namespace vextral
