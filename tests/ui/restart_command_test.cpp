/*
 * Compares the whole restart command line, character by character, for paths with blanks and
 * non-ASCII characters.
 */
#include "ui/restart_command.h"

#include <gtest/gtest.h>

#include <string>

namespace vextral {
namespace {

// taskkill matches by image name and gets the file name alone, while start needs the full path.
// The empty quotes are the window title: start would take the quoted path for it otherwise. Two
// pings give about a second's pause.
TEST(RestartCommand, EndsEveryCopyWaitsAndStartsTheLauncherAgain) {
    const struct {
        std::wstring path;
        std::wstring command;
    } cases[] = {
        {L"C:\\Program Files (x86)\\Vextral\\vextral.exe",
         L"cmd /c taskkill /f /im \"vextral.exe\" &ping 127.0.0.1 -n 2 &start \"\" "
         L"\"C:\\Program Files (x86)\\Vextral\\vextral.exe\" &exit"},
        {L"D:\\工具\\Vextral 2.exe",
         L"cmd /c taskkill /f /im \"Vextral 2.exe\" &ping 127.0.0.1 -n 2 &start \"\" "
         L"\"D:\\工具\\Vextral 2.exe\" &exit"},
        // Blanks and characters outside GBK in the directory and in the file name.
        {L"C:\\Users\\Björn Ölund\\김 도구\\Vextral ø.exe",
         L"cmd /c taskkill /f /im \"Vextral ø.exe\" &ping 127.0.0.1 -n 2 &start \"\" "
         L"\"C:\\Users\\Björn Ölund\\김 도구\\Vextral ø.exe\" &exit"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(restartCommand(c.path), c.command);
    }
}

}  // namespace
}  // namespace vextral
