#pragma once

#include <string_view>

#include "core/system_programs.h"

namespace vextral {

// The command that restarts the launcher after a reset: it ends every process with the
// launcher's file name (this one included), waits about a second and starts the launcher again.
// Every system program in it is named by its full path in `systemDirectory`, and cmd runs without
// the AutoRun commands of the registry (/d), which any program of the user could set:
// "<sys>\cmd.exe" /d /s /c ""<sys>\taskkill.exe" /f /im "<name>" &"<sys>\ping.exe" 127.0.0.1 -n 2
//   &start "" "<directory>\<name>" &exit"
// (/s: cmd drops exactly the outer pair of quotes around the rest.) Wide, as the launcher's path
// is: any character of the path survives.
SystemProgramRun restartCommand(std::wstring_view systemDirectory, std::wstring_view launcherPath);

}  // namespace vextral
