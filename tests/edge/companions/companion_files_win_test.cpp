// The companion files under Wine: written from the programs this test program carries (the same
// resources as vextral.exe), verified before every run, and held while the process is created.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>

#include "core/app_state.h"
#include "core/hidden_process_win.h"
#include "core/process_list.h"
#include "edge/companions/companion_payload_win.h"
#include "edge/companions/companions.h"
#include "edge/process/console_process.h"
#include "edge/process/tap_adapter.h"
#include "support/child_process_win.h"
#include "support/console_output_win.h"
#include "support/file_hold_win.h"

namespace vextral {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FileHold;
using testing::readShared;
using testing::ScopedEnvironment;
using testing::ScratchFolder;

std::string bytesOf(std::span<const unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string payloadOf(Companion companion) {
    return bytesOf(companionPayload(companion));
}

void plant(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The companions of a temporary directory of its own. The planted programs are fake TAP
// installers, which record every run in `plantRecord`.
class CompanionFilesTest : public ::testing::Test {
  protected:
    CompanionFilesTest() { app.setTempDir(folder.path().wstring()); }

    std::string fileBytes(Companion companion) const {
        return readShared(companions->path(companion));
    }

    // Compared, not printed: a program's bytes make no readable failure message.
    bool holdsTheCarriedProgram(Companion companion) const {
        return fileBytes(companion) == payloadOf(companion);
    }

    ScratchFolder folder{L"companions"};
    AppState app;
    std::shared_ptr<Companions> companions = makeCompanions(app);
    std::shared_ptr<ConsoleProcess> console = makeConsoleProcess();
    fs::path plantRecord = folder / L"planted_program_ran.txt";
    ScopedEnvironment recordPlantedRuns{L"VEXTRAL_FAKE_TAP_RECORD", plantRecord.wstring()};
};

TEST_F(CompanionFilesTest, WritesTheCarriedProgramsUnderTheirNames) {
    const struct {
        Companion companion;
        const wchar_t* name;
    } companionNames[] = {{Companion::Edge, L"edge_vextral.exe"},
                          {Companion::SignalTool, L"signal_vextral.exe"},
                          {Companion::TapInstaller, L"tap_vextral.exe"},
                          {Companion::CommandShell, L"cmd_vextral.exe"}};
    for (const auto& [companion, name] : companionNames) {
        SCOPED_TRACE(fs::path(name).string());
        const std::string payload = payloadOf(companion);
        ASSERT_GT(payload.size(), 2u);
        EXPECT_EQ(payload.substr(0, 2), "MZ");
        EXPECT_EQ(companions->path(companion), app.tempDir + name);

        // writeIfMissing leaves a file of that name as it is; write replaces it.
        plant(companions->path(companion), "older bytes");
        EXPECT_TRUE(companions->writeIfMissing(companion));
        EXPECT_TRUE(fileBytes(companion) == "older bytes") << "left as it was";
        EXPECT_TRUE(companions->write(companion));
        EXPECT_TRUE(holdsTheCarriedProgram(companion));

        EXPECT_TRUE(companions->remove(companion));
        EXPECT_FALSE(fs::exists(companions->path(companion)));
        EXPECT_FALSE(companions->remove(companion));
        EXPECT_TRUE(companions->writeIfMissing(companion));
        EXPECT_TRUE(holdsTheCarriedProgram(companion));
    }
    // Four different programs.
    EXPECT_TRUE(payloadOf(Companion::Edge) != payloadOf(Companion::SignalTool));
    EXPECT_TRUE(payloadOf(Companion::Edge) != payloadOf(Companion::TapInstaller));
    EXPECT_TRUE(payloadOf(Companion::SignalTool) != payloadOf(Companion::CommandShell));
}

// Whatever was planted as the edge, the carried edge is what runs: its detailed help comes out
// and the planted program never ran.
TEST_F(CompanionFilesTest, APlantedEdgeIsReplacedBeforeItRuns) {
    const std::string edge = payloadOf(Companion::Edge);
    std::string lastByteChanged = edge;
    lastByteChanged.back() = static_cast<char>(lastByteChanged.back() ^ 0x5A);
    const struct {
        const char* title;
        std::string planted;
    } plants[] = {
        {"another program", payloadOf(Companion::TapInstaller)},
        {"the edge with one byte changed", lastByteChanged},
        {"the edge cut short", edge.substr(0, edge.size() / 2)},
        {"an empty file", ""},
    };
    for (const auto& [title, planted] : plants) {
        SCOPED_TRACE(title);
        plant(app.edgePath, planted);

        const CompanionRun run =
            companions->runVerified(Companion::Edge, [&](const std::wstring& path) {
                return console->start(companionCommandLine(path, L"--help"), app.tempDir, SW_HIDE);
            });

        ASSERT_EQ(run, CompanionRun::Started);
        const std::string help = testing::readUntilEnd(*console);
        EXPECT_NE(help.find("AVAILABLE TAP ADAPTERS"), std::string::npos) << help;
        EXPECT_NE(help.find("contain in-depth information"), std::string::npos);
        EXPECT_TRUE(holdsTheCarriedProgram(Companion::Edge));
        EXPECT_FALSE(fs::exists(plantRecord)) << readShared(plantRecord);
    }
}

// A planted file that the launcher cannot replace is never run, for either kind of run; the
// adapter check then says nothing against the adapter.
TEST_F(CompanionFilesTest, APlantedFileThatCannotBeReplacedIsNeverRun) {
    // The recorder with bytes appended is no carried program, but it still runs.
    const std::string planted = payloadOf(Companion::TapInstaller) + "planted";
    const struct {
        const char* title;
        DWORD access;
        DWORD share;
    } holds[] = {
        // The launcher can look at the file but not replace it.
        {"held open for reading, shared only for reading", GENERIC_READ, FILE_SHARE_READ},
        // The launcher can neither look at it nor replace it.
        {"held open for writing", GENERIC_WRITE, FILE_SHARE_READ},
    };
    for (const auto& [title, access, share] : holds) {
        SCOPED_TRACE(title);
        plant(app.edgePath, planted);
        plant(app.tapInstallerPath, planted);
        const FileHold edgeHold(app.edgePath, access, share);
        const FileHold installerHold(app.tapInstallerPath, access, share);
        ASSERT_TRUE(edgeHold.held() && installerHold.held());

        bool started = false;
        EXPECT_EQ(companions->runVerified(Companion::Edge,
                                          [&](const std::wstring&) { return started = true; }),
                  CompanionRun::NotInPlace);
        EXPECT_FALSE(started);
        EXPECT_FALSE(isTapAdapterUnavailable(*companions, *console, app.tempDir));
        EXPECT_EQ(console->processId(), 0u);
        EXPECT_EQ(companions->runHiddenAndWait(Companion::TapInstaller, L"/S"),
                  CompanionRun::NotInPlace);
        EXPECT_FALSE(fs::exists(plantRecord)) << readShared(plantRecord);
    }
}

// From the check until the process exists nobody can write, replace or delete the file; once
// the run has started the process, the file is let go.
TEST_F(CompanionFilesTest, TheFileIsHeldUntilTheProcessExists) {
    ASSERT_TRUE(companions->write(Companion::TapInstaller));
    const fs::path other = folder / L"other.exe";
    plant(other, "other bytes");
    DWORD writeError = 0;
    bool deleted = true;
    bool replaced = true;

    const CompanionRun run =
        companions->runVerified(Companion::TapInstaller, [&](const std::wstring& path) {
            const HANDLE writer = CreateFileW(
                path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            writeError = writer == INVALID_HANDLE_VALUE ? GetLastError() : 0;
            if (writer != INVALID_HANDLE_VALUE) {
                CloseHandle(writer);
            }
            deleted = DeleteFileW(path.c_str()) != FALSE;
            replaced = MoveFileExW(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
            return startHiddenProcess(companionCommandLine(path, L"/S"), {.program = path}) !=
                   nullptr;
        });

    EXPECT_EQ(run, CompanionRun::Started);
    EXPECT_EQ(writeError, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(deleted);
    EXPECT_FALSE(replaced);
    EXPECT_TRUE(testing::waitUntil(
        [&] { return readShared(plantRecord).find("mode: silent") != std::string::npos; }, 30s));
    EXPECT_TRUE(holdsTheCarriedProgram(Companion::TapInstaller));
    // Let go: once the installer has ended, the file can be deleted.
    EXPECT_TRUE(
        testing::waitUntil([&] { return companions->remove(Companion::TapInstaller); }, 30s));
}

// A run never writes a companion that is not there: the launcher writes them at fixed times.
TEST_F(CompanionFilesTest, AMissingCompanionIsNotWrittenByARun) {
    for (const Companion companion : {Companion::Edge, Companion::SignalTool,
                                      Companion::TapInstaller, Companion::CommandShell}) {
        bool started = false;
        EXPECT_EQ(
            companions->runVerified(companion, [&](const std::wstring&) { return started = true; }),
            CompanionRun::NotStarted);
        EXPECT_FALSE(started);
        EXPECT_FALSE(fs::exists(companions->path(companion)));
    }
}

// The TAP installer runs hidden with "/S", and the run returns once it has ended.
TEST_F(CompanionFilesTest, RunHiddenAndWaitReturnsWhenTheProgramHasEnded) {
    ASSERT_TRUE(companions->write(Companion::TapInstaller));

    EXPECT_EQ(companions->runHiddenAndWait(Companion::TapInstaller, L"/S"), CompanionRun::Started);

    const std::string record = readShared(plantRecord);
    EXPECT_NE(record.find("command line: \"" + fs::path(app.tapInstallerPath).string() + "\" /S"),
              std::string::npos)
        << record;
    EXPECT_NE(record.find("mode: silent"), std::string::npos) << record;
}

}  // namespace
}  // namespace vextral
