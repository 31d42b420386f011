/*
 * Checks commandLineArgument against Windows' own CommandLineToArgvW: each server text is quoted
 * into a whole launcher command line, split by the system, and must come back unchanged in its own
 * place.
 */
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edge/process/edge_command_line.h"

namespace vextral {
namespace {

// The arguments the system's own split finds in a command line.
std::vector<std::u16string> systemSplit(const std::u16string& commandLine) {
    const std::wstring wide(commandLine.begin(), commandLine.end());
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(wide.c_str(), &count);
    std::vector<std::u16string> result;
    for (int i = 0; i < count; ++i) {
        const std::wstring word(words[i]);
        result.emplace_back(word.begin(), word.end());
    }
    // CommandLineToArgvW hands the caller one block holding the pointers and the strings, so it is
    // freed only after each word has been copied out.
    LocalFree(words);
    return result;
}

TEST(EdgeCommandLineWinTest, TheSystemSplitGivesTheServerBackWhole) {
    const std::u16string servers[] = {
        u"sn.example.com:7777", u"my host:7777",
        u"tab\there:1",         u"a\"b:1",
        u"a\\\"b c:1",          u"x y\\",
        u"x\\\\ y\\\\",         u"\"quoted\":1",
        u"\u661E\\\" x:1",      u"",
    };
    for (const std::u16string& server : servers) {
        const std::u16string line =
            u"\"C:\\Temp\\edge_vextral.exe\" -x 1 -l " + commandLineArgument(server) + u" -c g -r";
        const std::vector<std::u16string> words = systemSplit(line);
        // The words are the program, -x, 1, -l, the server, -c, g and -r. A server split at a
        // blank would give nine, and the assert also guards the two indexes below.
        ASSERT_EQ(words.size(), 8u);
        EXPECT_EQ(words[4], server);
        EXPECT_EQ(words[6], u"g");
    }
}

}  // namespace
}  // namespace vextral
