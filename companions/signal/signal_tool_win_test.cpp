// The signal tool against fake edges under Wine: it ends an edge that runs in a console of its
// own the way the launcher needs (Ctrl+Break, the edge's orderly shutdown), and refuses what it
// must refuse without touching any process.
#include "child_process_win.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vextral {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::ownDirectory;
using testing::readShared;
using testing::ScopedEnvironment;
using testing::ScratchFolder;
using testing::waitUntil;

// A fake edge running against a port where nobody answers, with its own record and output.
class RunningEdge {
  public:
    RunningEdge(const ScratchFolder& scratch, const std::wstring& name, DWORD flags)
        : record_(scratch / (name + L"_record.txt")), output_(scratch / (name + L"_output.txt")) {
        ScopedEnvironment recordHere(L"VEXTRAL_FAKE_EDGE_RECORD", record_.wstring());
        process_.emplace(ownDirectory() / L"test_fake_edge.exe",
                         L"-x 1 -l 127.0.0.1:9 -c testgroup -a 10.66.0.5 -S1", flags, output_);
    }
    // Whether it started and got as far as waiting for its supernode.
    bool startedAndRunning() {
        return process_->started() &&
               waitUntil([&] { return record().find("running\r\n") != std::string::npos; }, 30s);
    }
    std::string record() const { return readShared(record_); }
    std::string output() const { return readShared(output_); }
    ChildProcess& process() { return *process_; }

  private:
    std::filesystem::path record_;
    std::filesystem::path output_;
    std::optional<ChildProcess> process_;
};

struct ToolRun {
    DWORD exitCode = STILL_ACTIVE;
    std::string errorOutput;
};

// Runs the signal tool as the launcher does (hidden, waited for) with the given arguments.
ToolRun runSignalTool(const ScratchFolder& scratch, const std::wstring& arguments) {
    static int runs = 0;
    const std::filesystem::path errors = scratch / (L"tool_" + std::to_wstring(++runs) + L".txt");
    ChildProcess tool(ownDirectory() / L"test_signal_vextral.exe", arguments, CREATE_NO_WINDOW,
                      errors);
    ToolRun run;
    if (tool.started() && tool.endsWithin(30s)) {
        run.exitCode = tool.exitCode();
    }
    run.errorOutput = readShared(errors);
    return run;
}

bool runsUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST(SignalToolTest, EndsAFakeEdgeInAConsoleOfItsOwnGracefully) {
    const ScratchFolder scratch(L"signal_tool");
    RunningEdge edge(scratch, L"edge", CREATE_NEW_CONSOLE);
    ASSERT_TRUE(edge.startedAndRunning()) << edge.record();

    const ToolRun run = runSignalTool(scratch, std::to_wstring(edge.process().id()));
    if (runsUnderWine() && run.exitCode == 4) {
        // Wine 8 attaches the tool to the edge's console but refuses GenerateConsoleCtrlEvent
        // with ERROR_INVALID_HANDLE, for any console (a process's own one included). Nothing
        // reaches the edge: show that, then leave the delivery to Windows.
        EXPECT_EQ(run.errorOutput,
                  "signal_vextral: cannot send Ctrl+Break to the console of process " +
                      std::to_string(edge.process().id()) + " (error 6)\r\n");
        EXPECT_FALSE(edge.process().endsWithin(1s));
        EXPECT_EQ(edge.record().find("signal:"), std::string::npos);
        GTEST_SKIP() << "Wine cannot deliver Ctrl+Break: GenerateConsoleCtrlEvent fails with "
                        "ERROR_INVALID_HANDLE after AttachConsole succeeded. The tool said: "
                     << run.errorOutput;
    }
    EXPECT_EQ(run.exitCode, 0u) << run.errorOutput;
    EXPECT_EQ(run.errorOutput, "");

    ASSERT_TRUE(edge.process().endsWithin(20s)) << edge.record();
    EXPECT_EQ(edge.process().exitCode(), 0u);
    const std::string record = edge.record();
    EXPECT_NE(record.find("signal: ctrl-break\r\nended: gracefully\r\n"), std::string::npos)
        << record;
    const std::string output = edge.output();
    EXPECT_NE(output.find("] shutting down...\r\n"), std::string::npos) << output;
    EXPECT_NE(output.find("] Packet stats:\r\n"), std::string::npos) << output;
}

TEST(SignalToolTest, RefusesBadArgumentsAndProcessesWithoutAConsoleTouchingNothing) {
    const ScratchFolder scratch(L"signal_tool");
    RunningEdge edge(scratch, L"edge", CREATE_NEW_CONSOLE);
    RunningEdge detached(scratch, L"detached", DETACHED_PROCESS);
    ASSERT_TRUE(edge.startedAndRunning()) << edge.record();
    ASSERT_TRUE(detached.startedAndRunning()) << detached.record();

    const std::wstring edgeId = std::to_wstring(edge.process().id());
    const std::vector<std::wstring> refused = {
        L"",
        L"abc",
        L"0",
        L"12x",
        L"\" 12\"",
        L"4294967296",
        edgeId + L"x",
        L"-" + edgeId,
        edgeId + L" " + edgeId,
        // No console to attach to: a process without one, a process that does not exist.
        std::to_wstring(detached.process().id()),
        L"4294967292",
    };
    for (const std::wstring& arguments : refused) {
        SCOPED_TRACE(std::string(arguments.begin(), arguments.end()));
        const ToolRun run = runSignalTool(scratch, arguments);
        EXPECT_NE(run.exitCode, 0u);
        EXPECT_NE(run.exitCode, STILL_ACTIVE);
        // One line on standard error, naming the tool.
        EXPECT_EQ(run.errorOutput.rfind("signal_vextral: ", 0), 0u) << run.errorOutput;
        EXPECT_EQ(run.errorOutput.find("\r\n"), run.errorOutput.size() - 2) << run.errorOutput;
    }

    // Both edges still run and heard nothing.
    EXPECT_FALSE(edge.process().endsWithin(500ms));
    EXPECT_TRUE(detached.process().running());
    EXPECT_EQ(edge.record().find("signal:"), std::string::npos);
    EXPECT_EQ(detached.record().find("signal:"), std::string::npos);
}

}  // namespace
}  // namespace vextral
