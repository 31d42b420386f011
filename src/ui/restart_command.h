#pragma once

#include <string>
#include <string_view>

namespace vextral {

// The command that restarts the launcher after a reset: it ends every process with the
// launcher's file name (this one included), waits about a second and starts the launcher again:
// cmd /c taskkill /f /im "<name>" &ping 127.0.0.1 -n 2 &start "" "<directory>\<name>" &exit
std::string restartCommand(std::string_view launcherPath);

}  // namespace vextral
