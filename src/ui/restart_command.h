#pragma once

#include <string>
#include <string_view>

namespace vextral {

// The command that restarts the launcher after a reset: it ends every process with the
// launcher's file name (this one included), waits about a second and starts the launcher again:
// cmd /c taskkill /f /im "<name>" &ping 127.0.0.1 -n 2 &start "" "<directory>\<name>" &exit
// Wide, as the launcher's path is: any character of the path survives.
std::wstring restartCommand(std::wstring_view launcherPath);

}  // namespace vextral
