#include "edge/output/output_monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_state.h"
#include "main_window_port/run_status_texts.h"
#include "support/fake_main_window.h"
#include "support/scripted_console_process.h"

namespace vextral {
namespace {

std::string traceLines(std::size_t count) {
    std::string lines;
    for (std::size_t i = 0; i < count; ++i) {
        lines += "16/Dec/2026 10:12:36 [edge.c:1] line " + std::to_string(i) + "\r\n";
    }
    return lines;
}

// A monitor of the run the scripted console's next start begins.
struct MonitorRun {
    FakeMainWindow window;
    ScriptedConsoleProcess console;
    AppState app;
    std::shared_ptr<const EdgeRun> run;

    // Starts the edge: its child writes the pieces prepared so far.
    void start() {
        console.start(L"edge", L"", 0);
        run = app.edgeRuns.begin(console.currentChild(), console.currentChild());
    }
    void monitor() { monitorOutput(app, window, *run); }
};

TEST(MonitorOutput, ReadsWithoutPauseUntilTheOutputEnds) {
    MonitorRun run;
    const std::string fast = traceLines(200);  // several full reads
    ASSERT_GT(fast.size(), 3 * kOutputReadSize);
    run.console.pieces = {fast, "16/Dec/2026 10:12:37 [edge.c:5] a short read\r\n",
                          "16/Dec/2026 10:12:37 [edge_utils.c:2730] [OK] edge <<< "
                          "================ >>> supernode\r\n16/Dec/2026 10:12:38 [edge.c:9] last"};
    run.start();
    run.monitor();

    // The full reads and the short rest of the first piece, the two short pieces, then the
    // empty read of ended output, after which the unfinished last line is taken whole; then the
    // monitor ends, without waiting for anything more.
    const std::size_t fullReads = fast.size() / kOutputReadSize;
    EXPECT_EQ(run.console.reads, static_cast<int>(fullReads) + 4);
    const std::string log = run.app.logText();
    EXPECT_TRUE(
        log.starts_with("[2026-12-16 10:12:36] line 0\r\n[2026-12-16 10:12:36] line 1\r\n"));
    EXPECT_TRUE(
        log.ends_with("[2026-12-16 10:12:36] line 199\r\n"
                      "[2026-12-16 10:12:37] a short read\r\n"
                      "[2026-12-16 10:12:37] [OK] edge <<< ================ >>> supernode\r\n"
                      "[2026-12-16 10:12:38] last\r\n"));
    EXPECT_EQ(run.window.text(Control::运行状态标签), texts::kStatusConnected);
}

// A monitor whose run was followed by a new start (the next connect's adapter check, say) reads
// on from its own run's pipe only: the new child's output stays whole for its own reader.
TEST(MonitorOutput, NeverReadsThePipeOfALaterStart) {
    MonitorRun run;
    run.console.pieces = {traceLines(2)};
    run.start();
    const std::string help = "AVAILABLE TAP ADAPTERS\r\n... contain in-depth information\r\n";
    run.console.pieces = {help};
    run.console.start(L"edge --help", L"", 0);

    run.monitor();
    EXPECT_EQ(run.app.logText(),
              "[2026-12-16 10:12:36] line 0\r\n[2026-12-16 10:12:36] line 1\r\n");
    EXPECT_EQ(run.console.readOutput(4096), help);
}

// Whatever an ended run's monitor still reads is dropped: the idle window shows no connected or
// failed text, and the next run's log does not open with the last run's lines.
TEST(MonitorOutput, WritesOfARunThatHasEndedAreDropped) {
    const std::string registered =
        "16/Dec/2026 10:12:37 [edge_utils.c:2730] [OK] edge <<< ================ >>> "
        "supernode\r\n";
    for (const bool stoppedOrReplaced : {true, false}) {
        SCOPED_TRACE(stoppedOrReplaced ? "stopped" : "a later run began");
        MonitorRun run;
        run.console.pieces = {traceLines(1) + registered};
        run.start();
        run.window.setText(Control::运行状态标签, " 等待开启");
        if (stoppedOrReplaced) {
            run.app.edgeRuns.end(run.run->number);
        } else {
            run.app.edgeRuns.begin(nullptr, nullptr);
        }
        run.monitor();
        EXPECT_EQ(run.app.logText(), "");
        EXPECT_EQ(run.window.text(Control::运行状态标签), " 等待开启");
    }
}

TEST(MonitorOutput, AnAdoptedEdgeHasNoOutputToRead) {
    MonitorRun run;
    run.run = run.app.edgeRuns.adopt(nullptr);
    run.monitor();
    EXPECT_EQ(run.console.reads, 0);
    EXPECT_EQ(run.app.logText(), "");
}

}  // namespace
}  // namespace vextral
