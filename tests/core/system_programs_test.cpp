/*
 * Checks how systemProgramRun builds a run from a system folder, a program name and arguments:
 * full program path, quoted command line and working directory.
 */
#include "core/system_programs.h"

#include <gtest/gtest.h>

namespace vextral {
namespace {

TEST(SystemPrograms, NamesTheProgramByItsFullPathAndRunsItInTheSystemFolder) {
    // With or without a trailing backslash the program path gets exactly one, while the working
    // directory keeps the folder as given.
    for (const std::wstring sys : {L"C:\\Windows\\SysWOW64", L"C:\\Windows\\SysWOW64\\"}) {
        const SystemProgramRun run =
            systemProgramRun(sys, L"taskkill.exe", L"/f /t /im edge_vextral.exe");
        EXPECT_EQ(run.program, L"C:\\Windows\\SysWOW64\\taskkill.exe");
        EXPECT_EQ(run.commandLine,
                  L"\"C:\\Windows\\SysWOW64\\taskkill.exe\" /f /t /im edge_vextral.exe");
        EXPECT_EQ(run.workingDirectory, sys);
    }
    EXPECT_EQ(systemProgramRun(L"C:\\W\\system32", L"cmd.exe", L"").commandLine,
              L"\"C:\\W\\system32\\cmd.exe\"");
}

}  // namespace
}  // namespace vextral
