#pragma once

// The command shell's command line. The edge runs its commands (netsh, route) through the C
// runtime's system(), which starts the program named by COMSPEC as "<COMSPEC> /c <command>". The
// launcher points COMSPEC at this tool, which runs the system's cmd.exe with /d in front of the
// rest, so that no AutoRun command of the registry runs with the edge's administrator rights.

#include <string>
#include <string_view>

namespace vextral {

// What follows the program name in `commandLine`, without the blanks before it. The program name
// is `ownPath` when the line starts with it (quoted or not, letters in any case), otherwise the
// first argument as Windows reads it: up to the closing quote when it starts with one, else up
// to the first blank.
std::wstring_view argumentsAfterProgramName(std::wstring_view commandLine,
                                            std::wstring_view ownPath);

// The command line that runs `shellPath` without AutoRun: the quoted path, " /d", then a blank
// and `arguments` when there are any.
std::wstring commandShellLine(std::wstring_view shellPath, std::wstring_view arguments);

}  // namespace vextral
