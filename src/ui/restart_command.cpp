/*
 * Builds one cmd line whose steps are joined by &, so each runs whether or not the one before it
 * succeeded.
 */
#include "ui/restart_command.h"

#include "ui/launcher_path.h"

namespace vextral {

std::wstring restartCommand(std::wstring_view launcherPath) {
    const LauncherPathParts parts = splitLauncherPath(launcherPath);
    std::wstring command = L"cmd /c ";
    command += L"taskkill /f /im \"";
    command += parts.fileName;
    // start takes its first quoted argument as a window title, hence the empty pair of quotes
    // before the path.
    command += L"\" &ping 127.0.0.1 -n 2 &start \"\" \"";
    command += parts.directory;
    command += L"\\";
    command += parts.fileName;
    command += L"\" &exit";
    return command;
}

}  // namespace vextral
