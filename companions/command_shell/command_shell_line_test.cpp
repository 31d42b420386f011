#include "command_shell_line.h"

#include <gtest/gtest.h>

namespace vextral {
namespace {

TEST(CommandShellLineTest, TheArgumentsAreWhatFollowsTheProgramName) {
    const std::wstring_view own = L"C:\\Program Data\\Vextral\\bin\\cmd_vextral.exe";
    struct Case {
        std::wstring_view commandLine;
        std::wstring_view arguments;
    };
    const Case cases[] = {
        // The C runtime's system(): COMSPEC as it stands, unquoted even with a blank in it.
        {L"C:\\Program Data\\Vextral\\bin\\cmd_vextral.exe /c netsh interface ip set address "
         L"\"TAP\" dhcp",
         L"/c netsh interface ip set address \"TAP\" dhcp"},
        {L"c:\\program data\\vextral\\BIN\\cmd_vextral.exe /c route add", L"/c route add"},
        {L"\"C:\\Program Data\\Vextral\\bin\\cmd_vextral.exe\"   /c \"a b\"", L"/c \"a b\""},
        // Another name for the tool: the first argument as Windows reads it.
        {L"cmd_vextral.exe /c dir", L"/c dir"},
        {L"\"C:\\x y\\cmd.exe\"\t/c dir", L"/c dir"},
        {L"C:\\Program Data\\Vextral\\bin\\cmd_vextral.exe", L""},
        {L"\"unclosed /c dir", L""},
        {L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(argumentsAfterProgramName(c.commandLine, own), c.arguments)
            << std::wstring(c.commandLine).size();
    }
}

TEST(CommandShellLineTest, TheSystemShellRunsWithoutAutoRun) {
    EXPECT_EQ(commandShellLine(L"C:\\Windows\\system32\\cmd.exe", L"/c netsh x"),
              L"\"C:\\Windows\\system32\\cmd.exe\" /d /c netsh x");
    EXPECT_EQ(commandShellLine(L"C:\\Windows\\system32\\cmd.exe", L""),
              L"\"C:\\Windows\\system32\\cmd.exe\" /d");
}

}  // namespace
}  // namespace vextral
