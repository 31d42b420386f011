#include "edge/output_monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_state.h"
#include "edge/edge_texts.h"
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

struct MonitorRun {
    FakeMainWindow window;
    ScriptedConsoleProcess console;
    AppState app;
    int edgeChecksLeft = 0;
    std::vector<int> pauses;

    void run() {
        console.start(L"edge", L"", 0);
        monitorOutput(app, {window, console, [this] { return edgeChecksLeft-- > 0; },
                            [this](int ms) { pauses.push_back(ms); }});
    }
};

TEST(MonitorOutput, ReadsWithoutPauseUntilTheOutputEnds) {
    MonitorRun run;
    const std::string fast = traceLines(200);  // several full reads
    ASSERT_GT(fast.size(), 3 * kOutputReadSize);
    run.console.pieces = {fast, "16/Dec/2026 10:12:37 [edge.c:5] a short read\r\n",
                          "16/Dec/2026 10:12:37 [edge_utils.c:2730] [OK] edge <<< "
                          "================ >>> supernode\r\n16/Dec/2026 10:12:38 [edge.c:9] last"};
    run.edgeChecksLeft = 1;
    run.run();

    // The full reads and the short rest of the first piece, the two short pieces, then the
    // empty read of ended output, after which the unfinished last line is taken whole; one
    // pause, after the output ended, before the check that finds no edge.
    const std::size_t fullReads = fast.size() / kOutputReadSize;
    EXPECT_EQ(run.console.reads, static_cast<int>(fullReads) + 4);
    EXPECT_EQ(run.pauses, std::vector<int>({kOutputIdlePauseMs}));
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

TEST(MonitorOutput, ChecksForAnEdgeAgainAfterAPauseWhileOneRuns) {
    MonitorRun run;
    run.console.pieces = {traceLines(3)};
    run.edgeChecksLeft = 3;  // an edge of a later run still exists after this one's output ended
    run.run();
    EXPECT_EQ(run.console.reads, 4);
    EXPECT_EQ(run.pauses, std::vector<int>(3, kOutputIdlePauseMs));
    EXPECT_EQ(run.app.logText(),
              "[2026-12-16 10:12:36] line 0\r\n[2026-12-16 10:12:36] line 1\r\n"
              "[2026-12-16 10:12:36] line 2\r\n");
}

TEST(MonitorOutput, EndsWithoutReadingWhenNoEdgeRuns) {
    MonitorRun run;
    run.console.pieces = {traceLines(1)};
    run.run();
    EXPECT_EQ(run.console.reads, 0);
    EXPECT_EQ(run.app.logText(), "");
}

}  // namespace
}  // namespace vextral
