/*
 * Compares the command line built for a launcher path with the full string expected, character by
 * character, since quoting is what can go wrong here. The program to run and its working directory
 * must both derive from the system directory passed in.
 */
#include "main_window/restart_command.h"

#include <gtest/gtest.h>

#include <string>

namespace vextral {
namespace {

TEST(RestartCommand, EndsEveryCopyWaitsAndStartsTheLauncherAgainWithSystemProgramsByFullPath) {
    const std::wstring sys = L"C:\\Windows\\system32";
    // With /s, cmd strips the quote opened here and the last one after exit, so the quotes around
    // the inner paths survive.
    const std::wstring cmd = L"\"C:\\Windows\\system32\\cmd.exe\" /d /s /c \"";
    const std::wstring kill = L"\"C:\\Windows\\system32\\taskkill.exe\" /f /im ";
    // start takes a first quoted argument as the window title, so a title must precede the quoted
    // path.
    const std::wstring wait = L"&\"C:\\Windows\\system32\\ping.exe\" 127.0.0.1 -n 2 &start \"\" ";
    const struct {
        std::wstring path;
        std::wstring command;
    } cases[] = {
        {L"C:\\Program Files (x86)\\Vextral\\vextral.exe",
         cmd + kill + L"\"vextral.exe\" " + wait +
             L"\"C:\\Program Files (x86)\\Vextral\\vextral.exe\" &exit\""},
        {L"D:\\工具\\Vextral 2.exe",
         cmd + kill + L"\"Vextral 2.exe\" " + wait + L"\"D:\\工具\\Vextral 2.exe\" &exit\""},
        // Blanks and characters outside GBK in the directory and in the file name.
        {L"C:\\Users\\Björn Ölund\\김 도구\\Vextral ø.exe",
         cmd + kill + L"\"Vextral ø.exe\" " + wait +
             L"\"C:\\Users\\Björn Ölund\\김 도구\\Vextral ø.exe\" &exit\""},
    };
    for (const auto& c : cases) {
        const SystemProgramRun run = restartCommand(sys, c.path);
        EXPECT_EQ(run.commandLine, c.command);
        EXPECT_EQ(run.program, L"C:\\Windows\\system32\\cmd.exe");
        EXPECT_EQ(run.workingDirectory, sys);
    }
}

}  // namespace
}  // namespace vextral
