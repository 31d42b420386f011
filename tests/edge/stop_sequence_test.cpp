#include "edge/stop_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/app_state.h"
#include "support/fake_main_window.h"
#include "support/memory_companions.h"
#include "ui/main_window_texts.h"

namespace vextral {
namespace {

struct Stop {
    AppState app;
    FakeMainWindow window;
    MemoryCompanions companions;

    Stop() {
        app.setTempDir(L"C:\\Temp\\");
        companions.files[Companion::SignalTool].content = MemoryCompanions::Content::Carried;
        window.setStartButtonLook(true);
        window.showBusy(true);  // as the stop's starter does
        window.setEnabled(Control::开始按钮, false);
        window.setTrayImage(TrayImage::Running);
        window.setText(Control::运行状态标签, " 连接成功！点此查看日志");
        app.appendLog("[2026-12-16 10:00:00] edge started\r\n");
    }

    // The exit code of the first kill by name (the second one's is 0).
    int firstKillExitCode = 0;

    void run() {
        stopSequence(app, {window, companions, [this](std::wstring_view commandLine) {
                               companions.events.push_back(
                                   "run " + std::string(commandLine.begin(), commandLine.end()));
                               return std::exchange(firstKillExitCode, 0);
                           }});
    }
};

TEST(StopSequenceTest, SignalsThreeTimesThenKillsByNameThenShowsTheIdleLook) {
    Stop stop;
    stop.app.edgePid = 4711;
    stop.window.setChecked(Control::DHCP选择框, true);
    stop.window.setText(Control::虚拟IP, "10.0.0.5");
    stop.run();
    const std::string signal = "run \"C:\\Temp\\signal_vextral.exe\" 4711";
    EXPECT_EQ(stop.companions.events,
              (std::vector<std::string>{signal, signal, signal,
                                        "run taskkill /f /t /im edge_vextral.exe"}));
    EXPECT_EQ(stop.window.text(Control::运行状态标签), texts::kStatusIdle);
    EXPECT_EQ(stop.window.text(Control::虚拟IP), texts::kWaitingForAddress);
    EXPECT_EQ(stop.window.startButtonTag(), "0");
    EXPECT_EQ(stop.window.trayImage, TrayImage::Idle);
    EXPECT_EQ(stop.window.notices, std::vector<std::string>{""});
    EXPECT_EQ(stop.window.busyJobs, 0) << "加载图标 ended once";
    EXPECT_TRUE(stop.window.isEnabled(Control::开始按钮));
    EXPECT_TRUE(stop.window.isEnabled(Control::组名称));
    EXPECT_EQ(stop.app.logText(), "");
}

TEST(StopSequenceTest, AFixedAddressStaysAndAnUnseenEdgeStillGetsTheKill) {
    Stop stop;
    stop.window.setChecked(Control::DHCP选择框, false);
    stop.window.setText(Control::虚拟IP, "10.0.0.5");
    stop.run();
    const std::string signal = "run \"C:\\Temp\\signal_vextral.exe\" 0";
    EXPECT_EQ(stop.companions.events,
              (std::vector<std::string>{signal, signal, signal,
                                        "run taskkill /f /t /im edge_vextral.exe"}));
    EXPECT_EQ(stop.window.text(Control::虚拟IP), "10.0.0.5");
}

TEST(StopSequenceTest, ASignalToolThatCannotRunLeavesTheKillAndTheIdleLook) {
    Stop stop;
    stop.companions.files[Companion::SignalTool].content = MemoryCompanions::Content::Missing;
    stop.run();
    EXPECT_EQ(stop.companions.events,
              std::vector<std::string>{"run taskkill /f /t /im edge_vextral.exe"});
    EXPECT_EQ(stop.window.startButtonTag(), "0");
}

// Wine's taskkill refuses /t as an unknown option (exit code 1): the edge is killed without it.
TEST(StopSequenceTest, AKillByNameThatIsRefusedIsRunAgainWithoutTheTreeOption) {
    Stop stop;
    stop.app.edgePid = 4711;
    stop.firstKillExitCode = 1;
    stop.run();
    const std::string signal = "run \"C:\\Temp\\signal_vextral.exe\" 4711";
    EXPECT_EQ(
        stop.companions.events,
        (std::vector<std::string>{signal, signal, signal, "run taskkill /f /t /im edge_vextral.exe",
                                  "run taskkill /f /im edge_vextral.exe"}));
    EXPECT_EQ(stop.window.startButtonTag(), "0");
}

// One tick of the status watch: whether an edge runs and which look the window shows before,
// then the id recorded, the look after and whether a stop was started.
struct WatchCase {
    const char* title;
    bool edgeRunning;
    bool runningLookBefore;
    std::uint32_t pidAfter;
    bool runningLookAfter;
    int stopsStarted;
};

TEST(StatusWatchTest, FollowsWhetherAnEdgeRuns) {
    const WatchCase cases[] = {
        {"an edge started by hand is adopted", true, false, 5150, true, 0},
        {"a running edge keeps the running look", true, true, 5150, true, 0},
        {"an edge gone from outside is stopped", false, true, 77, false, 1},
        {"idle without an edge stays idle", false, false, 77, false, 0},
    };
    for (const WatchCase& c : cases) {
        SCOPED_TRACE(c.title);
        AppState app;
        app.edgePid = 77;
        app.appendLog("line\r\n");
        FakeMainWindow window;
        window.setStartButtonLook(c.runningLookBefore);
        int stops = 0;
        std::vector<std::string> asked;
        statusWatchTick(app, {window,
                              [&](std::string_view name) {
                                  asked.emplace_back(name);
                                  return c.edgeRunning;
                              },
                              [&](std::string_view name) -> ProcessId {
                                  asked.emplace_back(name);
                                  return c.edgeRunning ? 5150 : 0;
                              },
                              [&] { ++stops; }});
        EXPECT_EQ(app.edgePid.load(), c.pidAfter);
        EXPECT_EQ(window.startButtonTag(), c.runningLookAfter ? "1" : "0");
        EXPECT_EQ(window.isEnabled(Control::组名称), !c.runningLookAfter);
        EXPECT_EQ(stops, c.stopsStarted);
        for (const std::string& name : asked) {
            EXPECT_EQ(name, "edge_vextral.exe");
        }
        // Only the change to the idle look empties the run log.
        EXPECT_EQ(app.logText(), c.stopsStarted == 1 ? "" : "line\r\n");
    }
}

}  // namespace
}  // namespace vextral
