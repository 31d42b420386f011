#pragma once

#include <string>
#include <string_view>

namespace vextral {

// A run of a program of the system folder (taskkill, cmd): never found by a search, which would
// look in the launcher's own folder first, but named by its full path, both as the program to
// start and, quoted, at the head of its command line; it runs in the system folder.
struct SystemProgramRun {
    std::wstring program;           // full path, given to the system as the program to start
    std::wstring commandLine;       // the quoted full path, then a space and the arguments
    std::wstring workingDirectory;  // the system folder
};

// The full path of `fileName` in `systemDirectory` (which may end in a backslash or not).
std::wstring systemProgramPath(std::wstring_view systemDirectory, std::wstring_view fileName);

SystemProgramRun systemProgramRun(std::wstring_view systemDirectory, std::wstring_view fileName,
                                  std::wstring_view arguments);

}  // namespace vextral
