#include "core/child_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vextral {
namespace {

std::wstring block(const std::vector<std::wstring>& entries) {
    std::wstring result;
    for (const std::wstring& entry : entries) {
        result += entry;
        result += L'\0';
    }
    result += L'\0';
    return result;
}

TEST(ChildEnvironment, ACompanionGetsTheSystemsVariablesWithItsOwnInPlaceOfTheirNamesakes) {
    const std::wstring dir = L"C:\\ProgramData\\Vextral\\bin";
    const std::wstring dirWithBackslash = dir + L"\\";
    const std::wstring shell = dir + L"\\cmd_vextral.exe";
    const struct {
        std::vector<std::wstring> system;
        CompanionSettings settings;
        std::vector<std::wstring> expected;
    } cases[] = {
        {{L"=C:=C:\\", L"Path=C:\\Windows", L"TEMP=C:\\Windows\\TEMP", L"tmp=x", L"ComSpec=c.exe"},
         {.tempDirectory = dir, .commandShell = shell},
         {L"=C:=C:\\", L"Path=C:\\Windows", L"TEMP=" + dir, L"TMP=" + dir, L"COMSPEC=" + shell}},
        // Names that only begin like ours stay; a trailing backslash goes.
        {{L"TEMPLATE=x", L"TMPDIR=y", L"COMSPEC2=z"},
         {.tempDirectory = dirWithBackslash, .commandShell = shell},
         {L"TEMPLATE=x", L"TMPDIR=y", L"COMSPEC2=z", L"TEMP=" + dir, L"TMP=" + dir,
          L"COMSPEC=" + shell}},
        // The edge's key, where one is given, replaces any the system names.
        {{L"n2n_key=machine"},
         {.tempDirectory = L"C:\\", .commandShell = shell, .edgeKey = L"s3cret key"},
         {L"TEMP=C:\\", L"TMP=C:\\", L"COMSPEC=" + shell, L"N2N_KEY=s3cret key"}},
        {{L"A=1"}, {}, {L"A=1"}},
        {{}, {.tempDirectory = dir}, {L"TEMP=" + dir, L"TMP=" + dir}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(environmentWith(block(c.system), companionVariables(c.settings)),
                  block(c.expected));
    }
}

// Only a folder named in full can be a companion's: every other form is resolved against the
// launcher's current directory, and without one the companion would fall back to the launcher's
// folder and the system's cmd.exe.
TEST(ChildEnvironment, ACompanionFolderIsNamedInFull) {
    const struct {
        std::wstring folder;
        bool full;
    } cases[] = {
        {L"C:\\ProgramData\\Vextral\\bin\\", true},
        {L"d:/ProgramData/Vextral", true},
        {L"C:\\", true},
        {L"\\\\server\\share\\Vextral", true},
        {L"\\\\?\\C:\\ProgramData\\Vextral", true},
        {L"", false},
        {L"\\", false},  // AppState::setTempDir of an empty folder
        {L"\\ProgramData\\Vextral", false},
        {L"C:", false},
        {L"C:ProgramData", false},
        {L"bin", false},
        {L".\\bin", false},
        {L"1:\\bin", false},
        {L"\\\\\\server", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isFullFolderPath(c.folder), c.full)
            << std::string(c.folder.begin(), c.folder.end());
    }
}

TEST(ChildEnvironment, AnUnterminatedBlockEndsAtItsLastEntry) {
    EXPECT_EQ(environmentWith(std::wstring(L"A=1\0B=2", 7), {{L"T", L"X:\\t"}}),
              block({L"A=1", L"B=2", L"T=X:\\t"}));
}

TEST(ChildEnvironment, VariablesAreFoundByTheBeginningOfTheirNames) {
    const std::vector<EnvironmentVariable> found =
        variablesNamedWith(block({L"VEXTRAL_FAKE_A=1", L"vextral_fake_b=x=y", L"VEXTRAL_FAK=2",
                                  L"OTHER=VEXTRAL_FAKE_", L"=VEXTRAL_FAKE_C=3"}),
                           L"VEXTRAL_FAKE_");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, L"VEXTRAL_FAKE_A");
    EXPECT_EQ(found[0].value, L"1");
    EXPECT_EQ(found[1].name, L"vextral_fake_b");
    EXPECT_EQ(found[1].value, L"x=y");
}

}  // namespace
}  // namespace vextral
