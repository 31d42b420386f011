/*
 * Drives the check for a missing TAP adapter and the silent install of its driver against scripted
 * processes, files and a window, so nothing real is started. One half feeds recorded edge help,
 * piece by piece, to isTapAdapterUnavailable and watches how the help process is read, waited for
 * and ended. The other half looks for the adapter among the machine's descriptions and runs
 * ensureTapDriver, comparing the order of file writes, runs and removals with the notices shown.
 * Throughout, an unclear help must not be taken as proof that the adapter is missing.
 */
#include "edge/process/tap_adapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_machine_facts.h"
#include "support/fake_main_window.h"
#include "support/memory_companions.h"
#include "support/scripted_console_process.h"
#include "text/fixture_files.h"

namespace vextral {
namespace {

using testing::readFixture;

// The closing backslash matters: the expected command lines hold the file name directly after this
// text.
const std::wstring kTempDir = L"C:\\Temp\\";

// The text in pieces of `size` bytes, as reads from a pipe deliver it.
std::vector<std::string> inPieces(const std::string& text, std::size_t size) {
    // The last piece holds what is left, so 5000 bytes at 2048 give 2048, 2048 and 904. An empty
    // text gives no piece at all. The size must be above zero or the loop would not advance.
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < text.size(); at += size) {
        pieces.push_back(text.substr(at, size));
    }
    return pieces;
}

// The recorded help with `lines` in its (empty) adapter section.
std::string helpListing(const std::string& lines) {
    std::string help = readFixture("n2n-3.0/win-edge-help.txt");
    // The heading must match the fixture byte for byte, CRLF line ends and the blank line
    // included. The new lines go right behind it, where the edge would list its adapters.
    const std::string section = " AVAILABLE TAP ADAPTERS\r\n ----------------------\r\n\r\n";
    const std::size_t at = help.find(section);
    EXPECT_NE(at, std::string::npos);
    return help.insert(at + section.size(), lines);
}

// One scripted help run and the answer expected of it. Each piece stands for what one read
// delivers, so the piece size also decides how many reads the help takes.
struct HelpCase {
    const char* title;
    std::vector<std::string> pieces;
    bool unavailable;
    // False stands for a child that has already exited while its output is still waiting to be
    // read.
    bool edgeStillRunning = true;
};

class EdgeHelpTest : public ::testing::TestWithParam<HelpCase> {};

// Besides the answer, each case checks how the edge was started and that reading stayed within
// kEdgeHelpReads without a read that would block for good.
TEST_P(EdgeHelpTest, OnlyACompleteHelpWithoutAdapterMakesTheAdapterUnavailable) {
    const HelpCase& c = GetParam();
    MemoryCompanions companions;
    companions.files[Companion::Edge].content = MemoryCompanions::Content::Carried;
    ScriptedConsoleProcess console;
    console.pieces = c.pieces;
    console.childRunning = c.edgeStillRunning;

    EXPECT_EQ(isTapAdapterUnavailable(companions, console, kTempDir), c.unavailable);

    ASSERT_EQ(console.starts.size(), 1u);
    EXPECT_EQ(console.starts[0].commandLine, L"\"C:\\Temp\\edge_vextral.exe\" --help");
    EXPECT_EQ(console.starts[0].workingDirectory, kTempDir);
    EXPECT_EQ(console.starts[0].showWindow, 0);  // hidden
    EXPECT_LE(console.reads, kEdgeHelpReads);
    ASSERT_NE(console.scriptedChild(), nullptr);
    EXPECT_EQ(console.scriptedChild()->readsThatWouldHang, 0);
}

// An adapter line in the form the help uses: a blank, the GUID in braces, a dash and the name,
// ended by CRLF.
const std::string kGuidLine = " {4D36E972-E325-11CE-BFC1-08002BE10318} - TAP-Windows0\r\n";

// True is expected only where the adapter section was read to its end and held no GUID. The odd
// name has 11 digits in its last group instead of 12, so it does not count as an adapter. The same
// recorded help answers true in 2048-byte pieces but false in 400-byte ones, because the reads run
// out before the section ends.
INSTANTIATE_TEST_SUITE_P(
    Table, EdgeHelpTest,
    ::testing::Values(
        HelpCase{"the recorded help without any adapter",
                 inPieces(readFixture("n2n-3.0/win-edge-help.txt"), 2048), true},
        HelpCase{"the quick reference has no adapter section",
                 inPieces(readFixture("n2n-3.0/win-edge-h.txt"), 2048), false},
        HelpCase{"the recorded help that stops at a registry error",
                 inPieces(readFixture("n2n-3.0/win-edge-help-wine-noregkey.txt"), 2048), false},
        HelpCase{"one adapter listed", inPieces(helpListing(kGuidLine), 2048), false},
        HelpCase{"an adapter GUID in lower case",
                 inPieces(helpListing(" {4d36e972-e325-11ce-bfc1-08002be10318} - tap0\r\n"), 2048),
                 false},
        HelpCase{"a name that is no GUID (a digit short)",
                 inPieces(helpListing(" {4D36E972-E325-11CE-BFC1-08002BE1031} - odd\r\n"), 2048),
                 true},
        HelpCase{"the help cut short after its first piece",
                 {inPieces(helpListing(kGuidLine), 2048)[0]},
                 false},
        HelpCase{"the section's end reached only after ten reads",
                 inPieces(readFixture("n2n-3.0/win-edge-help.txt"), 400), false},
        HelpCase{"in one piece", {readFixture("n2n-3.0/win-edge-help.txt")}, true},
        HelpCase{"the edge ended before the first read; its help waits in the pipe",
                 inPieces(readFixture("n2n-3.0/win-edge-help.txt"), 2048), true, false},
        HelpCase{"no output at all", {}, false}),
    [](const ::testing::TestParamInfo<HelpCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so the index is
        // used in place of the title, which has blanks.
        return "case" + std::to_string(info.index);
    });

// The help run bears the edge's name and path: it must be gone when the check returns, since the
// status watch would adopt it from then on. One that does not end within the wait is ended.
TEST(EdgeHelpRunTest, TheHelpRunHasEndedWhenTheCheckReturns) {
    // The two flags script the child: whether it outlives its help, and whether a wait sees it
    // end. Only a child that outlives both may be terminated.
    struct Case {
        const char* title;
        bool runningAfterItsHelp;
        bool endsWhenWaitedFor;
        int terminations;
    };
    const Case cases[] = {
        {"ended before its help was read", false, false, 0},
        {"ends while it is waited for", true, true, 0},
        {"still running after the wait", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        MemoryCompanions companions;
        companions.files[Companion::Edge].content = MemoryCompanions::Content::Carried;
        ScriptedConsoleProcess console;
        console.pieces = {readFixture("n2n-3.0/win-edge-help.txt")};
        console.childRunning = c.runningAfterItsHelp;
        console.childEndsWhenWaitedFor = c.endsWhenWaitedFor;

        // The answer comes from the help alone, so it is the same however the run came to its end.
        EXPECT_TRUE(isTapAdapterUnavailable(companions, console, kTempDir));
        const auto helpRun = console.scriptedChild();
        ASSERT_NE(helpRun, nullptr);
        EXPECT_FALSE(helpRun->isRunning());
        EXPECT_EQ(helpRun->terminations, c.terminations);
        // A wait is expected even for the child that had already ended, and the first one must be
        // given the full kEdgeHelpEndWaitMs.
        ASSERT_FALSE(helpRun->waits.empty());
        EXPECT_EQ(helpRun->waits.front(), kEdgeHelpEndWaitMs);
    }
}

// An edge that hangs over its help, without a word or after part of it, holds the connect thread
// (and jobLock) only for the time the help is given: no read waits without a limit, none waits
// beyond kEdgeHelpReadLimitMs, and the help run is ended. A help so cut short says nothing about
// the adapters.
TEST(EdgeHelpRunTest, AHelpRunThatHangsIsEndedOnceTheTimeForItsHelpHasPassed) {
    struct Case {
        const char* title;
        std::vector<std::string> pieces;
        // The reads expected are those that deliver a piece plus the one that runs out of time: 0
        // + 1 for the silent edge, 1 + 1 for the one that stops after its first piece.
        std::size_t reads;
    };
    const Case cases[] = {
        {"writes nothing", {}, 1},
        {"writes the first part of its help, then nothing",
         {inPieces(readFixture("n2n-3.0/win-edge-help.txt"), 2048)[0]},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        MemoryCompanions companions;
        companions.files[Companion::Edge].content = MemoryCompanions::Content::Carried;
        ScriptedConsoleProcess console;
        console.pieces = c.pieces;
        console.childRunning = true;
        console.childEndsWhenWaitedFor = false;

        EXPECT_FALSE(isTapAdapterUnavailable(companions, console, kTempDir));
        const auto helpRun = console.scriptedChild();
        ASSERT_NE(helpRun, nullptr);
        EXPECT_EQ(helpRun->readsThatWouldHang, 0);
        EXPECT_EQ(helpRun->readLimits.size(), c.reads);
        // The check is a range and not one value, so a later read may be given less time than the
        // first, but none may be given zero or more than the limit.
        for (const int limit : helpRun->readLimits) {
            EXPECT_GT(limit, 0);
            EXPECT_LE(limit, kEdgeHelpReadLimitMs);
        }
        EXPECT_EQ(helpRun->terminations, 1);
        EXPECT_FALSE(helpRun->isRunning());
        // Two waits go with the single termination. The first runs out, because this child does
        // not end when waited for, so a hung run can cost twice kEdgeHelpEndWaitMs on top of its
        // reads.
        EXPECT_EQ(helpRun->waits, (std::vector<int>{kEdgeHelpEndWaitMs, kEdgeHelpEndWaitMs}));
    }
}

// Covers three ways in which no help can be had: the file is absent, it holds foreign bytes that
// cannot be overwritten, or the process does not start. Each must answer false, so that a launcher
// problem is not reported as a missing adapter.
TEST(EdgeHelpRunTest, AnEdgeThatDoesNotRunSaysNothingAgainstTheAdapter) {
    struct Case {
        const char* title;
        MemoryCompanions::Content content;
        bool writable;
        bool startSucceeds;
    };
    // The missing file is writable and still leads to no read, whereas writable foreign bytes are
    // replaced and run, as the next test shows.
    const Case cases[] = {
        {"not written yet", MemoryCompanions::Content::Missing, true, true},
        {"other bytes that cannot be replaced", MemoryCompanions::Content::OtherBytes, false, true},
        {"the process cannot be created", MemoryCompanions::Content::Carried, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        MemoryCompanions companions;
        companions.files[Companion::Edge] = {c.content, c.writable};
        ScriptedConsoleProcess console;
        console.startSucceeds = c.startSucceeds;
        // This help lists no adapter and would answer true if it were read, so the false below
        // shows that it was not used.
        console.pieces = {readFixture("n2n-3.0/win-edge-help.txt")};

        EXPECT_FALSE(isTapAdapterUnavailable(companions, console, kTempDir));
        EXPECT_EQ(console.reads, 0);
    }
}

TEST(EdgeHelpRunTest, OtherBytesAreReplacedBeforeTheEdgeRuns) {
    MemoryCompanions companions;
    companions.files[Companion::Edge].content = MemoryCompanions::Content::OtherBytes;
    ScriptedConsoleProcess console;
    console.pieces = {readFixture("n2n-3.0/win-edge-help.txt")};

    EXPECT_TRUE(isTapAdapterUnavailable(companions, console, kTempDir));
    // The write is the only file event. The edge itself is started through the console, which is
    // why its start is counted there.
    EXPECT_EQ(companions.events, std::vector<std::string>{"write edge_vextral.exe"});
    EXPECT_EQ(console.starts.size(), 1u);
}

// One matching description among several is enough, and the match may stand anywhere in it, after
// Chinese text too. The hyphen is part of the match: "TAP Windows" with a blank does not count.
TEST(TapAdapterTest, AnyDescriptionHoldingTapWindowsInAnyCaseCounts) {
    struct Case {
        std::vector<std::string> descriptions;
        bool installed;
    };
    const Case cases[] = {
        {{}, false},
        {{"Realtek PCIe GbE Family Controller"}, false},
        {{"Realtek PCIe GbE Family Controller", "TAP-Windows Adapter V9"}, true},
        {{"tap-windows adapter v9 #2"}, true},
        {{"TAP-Windows0"}, true},  // a Linux TAP interface as Wine describes it
        {{"TAP Windows"}, false},
        {{"网卡 Tap-Windows"}, true},
    };
    for (const Case& c : cases) {
        FakeMachineFacts machine;
        machine.descriptions = c.descriptions;
        EXPECT_EQ(isTapAdapterInstalled(machine), c.installed)
            << ::testing::PrintToString(c.descriptions);
    }
}

// Holds the fakes for one ensureTapDriver call, so that a test can set up the machine and the
// installer first and look at events, notices and captions afterwards.
struct TapDriverRun {
    FakeMachineFacts machine;
    MemoryCompanions companions;
    FakeMainWindow window;
    std::vector<std::string> captionsDuringRuns;

    bool run() {
        // A known caption is set first, so that a test can tell whether it was put back after the
        // install.
        window.setText(Control::MainWindow, "Vextral");
        // The test's own installer script is copied before whenRun is replaced. The wrapper notes
        // the caption at the moment the installer runs, then calls that copy, or reports success
        // if the test gave none. A second run() on the same object would wrap the wrapper and note
        // each caption twice.
        const auto installs = companions.whenRun;
        companions.whenRun = [this, installs](Companion companion) {
            captionsDuringRuns.push_back(window.text(Control::MainWindow));
            return installs ? installs(companion) : true;
        };
        return ensureTapDriver({machine, companions, window});
    }
};

// With the adapter found, the call succeeds without writing, running or removing a file, and the
// user is told nothing.
TEST(EnsureTapDriverTest, AnAdapterPresentLeavesEverythingAlone) {
    TapDriverRun tap;
    tap.machine.descriptions = {"Intel(R) PRO/1000", "TAP-Windows Adapter V9"};

    EXPECT_TRUE(tap.run());
    EXPECT_TRUE(tap.companions.events.empty());
    EXPECT_TRUE(tap.window.notices.empty());
}

TEST(EnsureTapDriverTest, ASuccessfulSilentInstallIsAnnouncedAndTheInstallerDeleted) {
    TapDriverRun tap;
    // Adding the description is what makes this install a success: an installer that returns true
    // without it counts as failed in the next test.
    tap.companions.whenRun = [&](Companion) {
        tap.machine.descriptions.push_back("TAP-Windows Adapter V9");
        return true;
    };

    EXPECT_TRUE(tap.run());
    EXPECT_EQ(
        tap.companions.events,
        (std::vector<std::string>{"write tap_vextral.exe", "run \"C:\\Temp\\tap_vextral.exe\" /S",
                                  "remove tap_vextral.exe"}));
    // A single entry shows that the installer ran once, with the progress text as the caption. The
    // line after it checks that the old caption is back.
    EXPECT_EQ(tap.captionsDuringRuns, std::vector<std::string>{"正在安装TAP网卡……"});
    EXPECT_EQ(tap.window.text(Control::MainWindow), "Vextral");
    EXPECT_EQ(tap.window.notices, std::vector<std::string>{"虚拟网卡安装完成"});
}

// A failed install still returns true, so the launcher goes on and leaves the rest to the user.
// Whether the installer could not start or ran without bringing an adapter makes no difference to
// the events or the notice.
TEST(EnsureTapDriverTest, AFailedInstallLeavesTheInstallerAndNamesItsPath) {
    for (const bool installerStarts : {true, false}) {
        SCOPED_TRACE(installerStarts ? "installer ran" : "installer did not start");
        TapDriverRun tap;
        tap.companions.whenRun = [&](Companion) { return installerStarts; };

        EXPECT_TRUE(tap.run());
        // In place of the removal, a second write follows the run, so that the installer is there
        // at the path the notice names.
        EXPECT_EQ(tap.companions.events,
                  (std::vector<std::string>{"write tap_vextral.exe",
                                            "run \"C:\\Temp\\tap_vextral.exe\" /S",
                                            "write tap_vextral.exe"}));
        EXPECT_EQ(tap.window.text(Control::MainWindow), "Vextral");
        EXPECT_EQ(
            tap.window.notices,
            std::vector<std::string>{"虚拟网卡安装失败，请手动安装\r\nC:\\Temp\\tap_vextral.exe"});
    }
}

// Here the result is false, unlike after a failed install. No notice is expected from
// ensureTapDriver itself.
TEST(EnsureTapDriverTest, AnInstallerThatCannotBePutInPlaceEndsTheLauncher) {
    struct Case {
        const char* title;
        MemoryCompanions::File installer;
        std::vector<std::string> events;
    };
    // In the second case the first write succeeds but the file no longer holds the installer's
    // bytes when it is to run. One more write is tried, and then the call gives up without running
    // it.
    const Case cases[] = {
        {"cannot be written",
         {MemoryCompanions::Content::Missing, false, false},
         {"write tap_vextral.exe"}},
        {"replaced by other bytes between the write and the run",
         {MemoryCompanions::Content::Missing, true, true},
         {"write tap_vextral.exe", "write tap_vextral.exe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TapDriverRun tap;
        tap.companions.files[Companion::TapInstaller] = c.installer;

        EXPECT_FALSE(tap.run());
        EXPECT_EQ(tap.companions.events, c.events);  // it never ran
        EXPECT_TRUE(tap.window.notices.empty());
    }
}

}  // namespace
}  // namespace vextral
