#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edge/process/edge_arguments.h"
#include "edge_argument_lines.h"

namespace vextral {
namespace {

// The arguments the system's own split finds after the program name.
std::vector<std::u16string> systemSplit(std::u16string_view arguments) {
    const std::wstring wide = L"edge.exe " + std::wstring(arguments.begin(), arguments.end());
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(wide.c_str(), &count);
    std::vector<std::u16string> result;
    for (int i = 1; i < count; ++i) {
        const std::wstring word(words[i]);
        result.emplace_back(word.begin(), word.end());
    }
    LocalFree(words);
    return result;
}

TEST(EdgeArgumentsWinTest, TheTableIsWhatTheSystemSplitGives) {
    for (const EdgeArgumentLine& line : kEdgeArgumentLines) {
        EXPECT_EQ(systemSplit(line.text), line.words)
            << std::string(line.text.begin(), line.text.end());
    }
}

// The options left without the key are what the edge sees: the system's split of the rebuilt
// line gives the words that were kept, quotes and backslashes and all.
TEST(EdgeArgumentsWinTest, TheOptionsLeftWithoutTheKeySplitAsTheyWereMeant) {
    const struct {
        std::u16string_view extra;
        std::vector<std::u16string> left;
    } cases[] = {
        {u"-k s -m \"a b\" -d \"x\\\\\"", {u"-m", u"a b", u"-d", u"x\\"}},
        {u"-vk secret -n \"10.0.0.0/8:10.1.1.1\" -e \"\"",
         {u"-v", u"-n", u"10.0.0.0/8:10.1.1.1", u"-e", u""}},
        {u"-k s -A\"\\\"q\" -d \"a\\ b\\\\\"", {u"-A\"q", u"-d", u"a\\ b\\"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.extra.begin(), c.extra.end()));
        const EdgeKeySplit split = takeEdgeKey(c.extra);
        EXPECT_EQ(systemSplit(split.options), c.left);
        EXPECT_EQ(splitEdgeArguments(split.options), c.left);
    }
}

}  // namespace
}  // namespace vextral
