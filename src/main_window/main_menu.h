#pragma once

#include <string>
#include <string_view>

// The tray's popup menu 主菜单: command ids of its items and the pages its links open.
namespace vextral::menu {

enum Command : unsigned {
    kCorlane = 40001,
    kSelfHostedServer = 40002,
    kMobileClient = 40003,
    kMoreTutorials = 40004,
    kAutostart = 40005,
    kAbout = 40006,
    kExit = 40007,
};

inline constexpr std::string_view kCorlanePage = "/357.html";
inline constexpr std::string_view kSelfHostedServerPage = "/336.html";
inline constexpr std::string_view kMobileClientPage = "/2601.html";
inline constexpr std::string_view kMoreTutorialsPage = "/?s=n2n&client=true";

// The page path of a link item; empty for other commands.
std::string_view pageOfCommand(unsigned command);

// The About box's last line in a build that carries test doubles instead of the real edge and
// TAP installer (VEXTRAL_SIMULATION_BUILD, from the build settings).
inline constexpr std::string_view kSimulationBuildNote =
    "simulation build：内置的edge与TAP安装程序是测试替身，不能建立真正的虚拟网";

// Text of the About box.
std::string aboutText();

}  // namespace vextral::menu
