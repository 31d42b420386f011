/*
 * Joins strings into the full path, quoted command line and working folder of a run; nothing here
 * checks that the program exists.
 */
#include "core/system_programs.h"

namespace vextral {

std::wstring systemProgramPath(std::wstring_view systemDirectory, std::wstring_view fileName) {
    std::wstring path(systemDirectory);
    if (!path.empty() && path.back() != L'\\') {
        path += L'\\';
    }
    path += fileName;
    return path;
}

SystemProgramRun systemProgramRun(std::wstring_view systemDirectory, std::wstring_view fileName,
                                  std::wstring_view arguments) {
    SystemProgramRun run;
    run.program = systemProgramPath(systemDirectory, fileName);
    run.commandLine = L"\"" + run.program + L"\"";
    if (!arguments.empty()) {
        run.commandLine += L' ';
        run.commandLine += arguments;
    }
    run.workingDirectory = std::wstring(systemDirectory);
    return run;
}

}  // namespace vextral
