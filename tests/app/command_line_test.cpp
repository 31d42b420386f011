/*
 * Checks how a command line is split into words and how the program path is dropped from the
 * result.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace vextral {
namespace {

using Words = std::vector<std::string>;

// A closing quote ends the word even with no blank after it, so "a"b gives a and b. An empty pair
// of quotes still counts as a word, and an unclosed quote runs to the end of the line.
TEST(CommandLine, SplitsAtBlanksAndKeepsQuotedWordsWithoutQuotes) {
    const struct {
        std::string line;
        Words words;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"vextral.exe", {"vextral.exe"}},
        {"vextral.exe auto", {"vextral.exe", "auto"}},
        {"  a \t b  ", {"a", "b"}},
        {"\"C:\\Program Files\\V\\vextral.exe\" auto",
         {"C:\\Program Files\\V\\vextral.exe", "auto"}},
        {"x \"two words\" third", {"x", "two words", "third"}},
        {"x \"\"", {"x", ""}},
        {"x \"unclosed rest", {"x", "unclosed rest"}},
        {"x \"a\"b", {"x", "a", "b"}},
        {"x 连接 \"组 名\"", {"x", "连接", "组 名"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitCommandLine(c.line), c.words) << c.line;
    }
}

TEST(CommandLine, ArgumentsLeaveOutTheProgramPath) {
    // A line with the path alone gives an empty list, not a list with one empty word.
    EXPECT_EQ(commandLineArguments("\"C:\\My Apps\\vextral.exe\""), Words{});
    EXPECT_EQ(commandLineArguments("\"C:\\My Apps\\vextral.exe\" auto"), Words{"auto"});
    EXPECT_EQ(commandLineArguments("vextral.exe  x \"y z\""), (Words{"x", "y z"}));
}

}  // namespace
}  // namespace vextral
