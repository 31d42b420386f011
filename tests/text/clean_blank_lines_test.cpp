#include "text/clean_blank_lines.h"

#include <gtest/gtest.h>

namespace vextral {
namespace {

TEST(CleanBlankLines, CollapsesRunsOfEmptyLines) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"a\r\n\r\nb", "a\r\nb"},
        {"a\r\nb\r\nc", "a\r\nb\r\nc"},
        {"a\r\n\r\n\r\nb", "a\r\nb"},
        {"\r\na\r\nb\r\n", "a\r\nb"},  // one leading and one trailing CR LF go
        // Blank lines at the ends go whole: no half line break (a lone LF in front, a lone CR
        // at the end) is left behind.
        {"\r\n\r\na\r\n\r\n", "a"},
        {"\r\n\r\n\r\na\r\n\r\n\r\n", "a"},
        {"a\r\n\r\n-S1\r\n\r\n\r\n", "a\r\n-S1"},
        {"x\n\ny", "x\ny"},  // bare LF lines
        {"x\r\ry", "x\ry"},
        {"", ""},
        {"\r\n", ""},
        {"服务器:7654\r\n\r\n中转:8000", "服务器:7654\r\n中转:8000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cleanBlankLines(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace vextral
