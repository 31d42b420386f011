#include "ui/restart_command.h"

#include "ui/launcher_path.h"

namespace vextral {

std::string restartCommand(std::string_view launcherPath) {
    const LauncherPathParts parts = splitLauncherPath(launcherPath);
    std::string command = "cmd /c ";
    command += "taskkill /f /im \"";
    command += parts.fileName;
    command += "\" &ping 127.0.0.1 -n 2 &start \"\" \"";
    command += parts.directory;
    command += "\\";
    command += parts.fileName;
    command += "\" &exit";
    return command;
}

}  // namespace vextral
