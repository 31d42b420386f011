#include "edge/process/console_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vextral {
namespace {

TEST(ConsoleText, EveryCharacterMessageIsFollowedByCodeZero) {
    struct Case {
        std::string gbk;
        std::vector<std::uint16_t> codes;
    };
    const Case cases[] = {
        {"", {}},
        {"A1", {0x41, 0, 0x31, 0}},
        {"中a", {0x4E2D, 0, 0x61, 0}},
        // Trail bytes that look like ASCII ("@" and "\") belong to their character.
        {"\x81\x40\x81\x5C\\", {0x4E02, 0, 0x4E57, 0, 0x5C, 0}},
        // Not GBK: a lead byte cut off at the end.
        {"x\x81", {0x78, 0, 0xFFFD, 0}},
        // The text ends at its first zero byte.
        {std::string("ok\0no", 5), {0x6F, 0, 0x6B, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(characterMessageCodes(c.gbk), c.codes) << testing::PrintToString(c.gbk);
    }
}

TEST(ConsoleText, OutputEndsBeforeTheFirstZeroByte) {
    EXPECT_EQ(textBeforeZero(std::string("before\0after", 12)), "before");
    EXPECT_EQ(textBeforeZero(std::string("\0x", 2)), "");
    EXPECT_EQ(textBeforeZero("连接 ok"), "连接 ok");
}

}  // namespace
}  // namespace vextral
