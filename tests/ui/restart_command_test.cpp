#include "ui/restart_command.h"

#include <gtest/gtest.h>

namespace vextral {
namespace {

TEST(RestartCommand, EndsEveryCopyWaitsAndStartsTheLauncherAgain) {
    const struct {
        std::string path;
        std::string command;
    } cases[] = {
        {"C:\\Program Files (x86)\\Vextral\\vextral.exe",
         "cmd /c taskkill /f /im \"vextral.exe\" &ping 127.0.0.1 -n 2 &start \"\" "
         "\"C:\\Program Files (x86)\\Vextral\\vextral.exe\" &exit"},
        {"D:\\工具\\Vextral 2.exe",
         "cmd /c taskkill /f /im \"Vextral 2.exe\" &ping 127.0.0.1 -n 2 &start \"\" "
         "\"D:\\工具\\Vextral 2.exe\" &exit"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(restartCommand(c.path), c.command);
    }
}

}  // namespace
}  // namespace vextral
