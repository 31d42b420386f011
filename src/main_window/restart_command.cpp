/*
 * Builds the cmd.exe line that kills the launcher by file name, pauses and starts it again.
 */
#include "main_window/restart_command.h"

#include <string>

#include "main_window/launcher_path.h"

namespace vextral {

SystemProgramRun restartCommand(std::wstring_view systemDirectory, std::wstring_view launcherPath) {
    const LauncherPathParts parts = splitLauncherPath(launcherPath);
    const auto quoted = [](std::wstring_view text) { return L"\"" + std::wstring(text) + L"\""; };
    std::wstring inner = quoted(systemProgramPath(systemDirectory, L"taskkill.exe"));
    inner += L" /f /im ";
    inner += quoted(parts.fileName);
    inner += L" &";
    inner += quoted(systemProgramPath(systemDirectory, L"ping.exe"));
    // Two pings go out about a second apart, which makes the pause. The empty quotes are start's
    // window title; without them the quoted path would be taken as the title.
    inner += L" 127.0.0.1 -n 2 &start \"\" ";
    inner += quoted(std::wstring(parts.directory) + L"\\" + std::wstring(parts.fileName));
    inner += L" &exit";
    return systemProgramRun(systemDirectory, L"cmd.exe", L"/d /s /c " + quoted(inner));
}

}  // namespace vextral
