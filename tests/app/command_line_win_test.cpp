#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/command_line.h"
#include "text/gbk.h"

namespace vextral {
namespace {

// The test runner starts this program with plain arguments (no quotes inside words), for which
// the C runtime's own splitting gives the same words.
TEST(CurrentCommandLineArguments, AreThisProcessesArgumentsWithoutTheProgramPath) {
    std::vector<std::string> expected;
    for (int i = 1; i < __argc; ++i) {
        const std::wstring word = __wargv[i];
        expected.push_back(utf16ToGbk(std::u16string(word.begin(), word.end())));
    }
    EXPECT_EQ(currentCommandLineArguments(), expected);
}

}  // namespace
}  // namespace vextral
