#include "edge/stop_sequence.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/app_state.h"
#include "edge/edge_texts.h"
#include "edge/output/edge_output_lines.h"
#include "main_window_port/main_window_texts.h"
#include "main_window_port/run_status_texts.h"
#include "support/fake_held_process.h"
#include "support/fake_main_window.h"
#include "support/memory_companions.h"

namespace vextral {
namespace {

const std::string kTaskkill = "run \"C:\\Windows\\system32\\taskkill.exe\"";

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

    // The exit code of the first kill (the second one's is 0).
    int firstKillExitCode = 0;
    // The management port's answer to "stop"; null: the edge is not asked at all.
    std::function<ManagementOutcome()> managementAnswer;
    // Whether the edge ends when it accepts "stop".
    bool endsOnManagementStop = true;
    std::vector<std::string> managementRequests;
    // Whether a write of the run (its registration watch's) still landed while the edge was asked.
    std::vector<bool> writesWhileAsked;
    std::shared_ptr<FakeHeldProcess> edge;

    // The edge of the current run, started by the launcher.
    std::shared_ptr<FakeHeldProcess> startEdge(ProcessId id, std::string extraParams = "-r") {
        edge = std::make_shared<FakeHeldProcess>(id);
        app.edgeRuns.begin(edge, nullptr, std::move(extraParams));
        return edge;
    }

    AskEdge askEdge() {
        if (!managementAnswer) {
            return nullptr;
        }
        return [this](const EdgeRun& run, ManagementAccess access, std::string_view command) {
            managementRequests.push_back((access == ManagementAccess::Write ? "w " : "r ") +
                                         std::string(command) + " with " + run.extraParams);
            writesWhileAsked.push_back(app.edgeRuns.whileCurrent(run.number, [] {}));
            ManagementReply reply;
            reply.outcome = managementAnswer();
            if (reply.answered() && command == "stop" && endsOnManagementStop) {
                edge->running = false;
            }
            return reply;
        };
    }

    // A stop for the current run, asked for just now.
    void run(StopPurpose purpose = StopPurpose::Stop) {
        runFor(app.edgeRuns.currentNumber(), purpose);
    }

    void runFor(std::uint64_t runNumber, StopPurpose purpose = StopPurpose::Stop) {
        stopSequence(app,
                     {window, companions, L"C:\\Windows\\system32",
                      [this](const SystemProgramRun& run) {
                          // System programs run by full path, in the system folder.
                          EXPECT_EQ(run.program, L"C:\\Windows\\system32\\taskkill.exe");
                          EXPECT_EQ(run.workingDirectory, L"C:\\Windows\\system32");
                          companions.events.push_back(
                              "run " + std::string(run.commandLine.begin(), run.commandLine.end()));
                          return std::exchange(firstKillExitCode, 0);
                      },
                      askEdge()},
                     runNumber, purpose);
    }
};

TEST(StopSequenceTest, SignalsTheRunsEdgeOnceThenKillsItThenShowsTheIdleLook) {
    Stop stop;
    const auto edge = stop.startEdge(4711);
    stop.app.edgePid = 4711;
    stop.window.setChecked(Control::DHCP选择框, true);
    stop.window.setText(Control::虚拟IP, "10.0.0.5");
    stop.run();
    const std::string signal = "run \"C:\\Temp\\signal_vextral.exe\" 4711";
    EXPECT_EQ(stop.companions.events,
              (std::vector<std::string>{signal, kTaskkill + " /f /t /pid 4711"}));
    EXPECT_EQ(stop.window.text(Control::运行状态标签), texts::kStatusIdle);
    EXPECT_EQ(stop.window.text(Control::虚拟IP), texts::kWaitingForAddress);
    EXPECT_EQ(stop.window.startButtonTag(), "0");
    EXPECT_EQ(stop.window.trayImage, TrayImage::Idle);
    EXPECT_EQ(stop.window.notices, std::vector<std::string>{""});
    EXPECT_EQ(stop.window.busyJobs, 0) << "加载图标 ended once";
    EXPECT_TRUE(stop.window.isEnabled(Control::开始按钮));
    EXPECT_TRUE(stop.window.isEnabled(Control::组名称));
    EXPECT_EQ(stop.app.logText(), "");
    // The run is over: its id is forgotten, and nothing of it is written any more.
    EXPECT_EQ(stop.app.edgePid.load(), 0u);
    EXPECT_EQ(stop.app.edgeRuns.current(), nullptr);
}

// A stop right after a start, before any watch tick recorded edgePid: the signal goes to the
// process of the current run, never to an id recorded for an earlier edge (which may belong to
// any process by now), and nothing runs when there is no edge of the launcher at all.
TEST(StopSequenceTest, SignalsOnlyTheCurrentRunsProcess) {
    Stop stop;
    stop.app.edgePid = 999;  // an earlier edge's id
    stop.startEdge(4711);
    stop.run();
    const std::string signal = "run \"C:\\Temp\\signal_vextral.exe\" 4711";
    EXPECT_EQ(stop.companions.events,
              (std::vector<std::string>{signal, kTaskkill + " /f /t /pid 4711"}));

    Stop none;
    none.app.edgePid = 999;
    none.run();
    EXPECT_TRUE(none.companions.events.empty());
    EXPECT_EQ(none.window.text(Control::运行状态标签), texts::kStatusIdle);
    EXPECT_EQ(none.app.edgePid.load(), 0u);

    // An edge that already ended (the watch's stop) gets neither signal nor kill.
    Stop ended;
    ended.startEdge(4711)->running = false;
    ended.run();
    EXPECT_TRUE(ended.companions.events.empty());
}

TEST(StopSequenceTest, AFixedAddressStaysAndASignalToolThatCannotRunLeavesTheKill) {
    Stop stop;
    stop.startEdge(4711);
    stop.companions.files[Companion::SignalTool].content = MemoryCompanions::Content::Missing;
    stop.window.setChecked(Control::DHCP选择框, false);
    stop.window.setText(Control::虚拟IP, "10.0.0.5");
    stop.run();
    EXPECT_EQ(stop.companions.events, std::vector<std::string>{kTaskkill + " /f /t /pid 4711"});
    EXPECT_EQ(stop.window.text(Control::虚拟IP), "10.0.0.5");
    EXPECT_EQ(stop.window.startButtonTag(), "0");
}

// n2n's edge leaves its supernode and ends at the first Ctrl+Break, and ends at once, without
// leaving, at a second: the stop signals once, waits a bounded time for the edge to end, and kills
// only an edge that still runs then. Without a signal there is nothing to wait for.
TEST(StopSequenceTest, OneSignalThenABoundedWaitThenTheKillOnlyForAnEdgeThatStillRuns) {
    const std::string signal = "run \"C:\\Temp\\signal_vextral.exe\" 4711";
    const std::string kill = kTaskkill + " /f /t /pid 4711";
    struct Case {
        const char* name;
        MemoryCompanions::Content signalTool;
        bool endsOnSignal;
        std::vector<std::string> events;
        std::vector<int> waits;
    };
    const Case cases[] = {
        {"ends at the signal",
         MemoryCompanions::Content::Carried,
         true,
         {signal},
         {kSignalStopWaitMs}},
        {"ignores the signal",
         MemoryCompanions::Content::Carried,
         false,
         {signal, kill},
         {kSignalStopWaitMs}},
        {"no signal tool", MemoryCompanions::Content::Missing, true, {kill}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stop stop;
        const auto edge = stop.startEdge(4711);
        stop.companions.files[Companion::SignalTool].content = c.signalTool;
        stop.companions.whenRun = [&](Companion companion) {
            if (companion == Companion::SignalTool && c.endsOnSignal) {
                edge->running = false;
            }
            return true;
        };
        stop.run();
        EXPECT_EQ(stop.companions.events, c.events);
        EXPECT_EQ(edge->waits, c.waits);
        EXPECT_EQ(stop.window.text(Control::运行状态标签), texts::kStatusIdle);
        EXPECT_EQ(stop.app.edgeRuns.current(), nullptr);
    }
}

// Wine's taskkill refuses /t as an unknown option (exit code 1): the edge is killed without it.
TEST(StopSequenceTest, AKillThatIsRefusedIsRunAgainWithoutTheTreeOption) {
    Stop stop;
    stop.startEdge(4711);
    stop.firstKillExitCode = 1;
    stop.run();
    const std::string signal = "run \"C:\\Temp\\signal_vextral.exe\" 4711";
    EXPECT_EQ(stop.companions.events,
              (std::vector<std::string>{signal, kTaskkill + " /f /t /pid 4711",
                                        kTaskkill + " /f /pid 4711"}));
    EXPECT_EQ(stop.window.startButtonTag(), "0");
}

// The stop inside a restart leaves the start button disabled and the restart's own busy icon on:
// a press in the gap before the restart's connect would queue a second connect.
TEST(StopSequenceTest, TheStopOfARestartKeepsTheStartButtonBusy) {
    Stop stop;
    stop.window.showBusy(true);  // the restart's own
    stop.startEdge(4711);
    stop.run(StopPurpose::Restart);
    EXPECT_FALSE(stop.window.isEnabled(Control::开始按钮));
    EXPECT_EQ(stop.window.busyJobs, 1);
    EXPECT_EQ(stop.window.startButtonTag(), "0");
}

// The edge is first asked to stop on its management port; one that ends within the wait is
// neither signalled nor killed. Any other answer, or an edge that accepts but keeps running,
// leaves the sequence as it was.
TEST(StopSequenceTest, AnEdgeThatStopsOnItsManagementPortIsNeitherSignalledNorKilled) {
    const std::string signal = "run \"C:\\Temp\\signal_vextral.exe\" 4711";
    const std::vector<std::string> wholeSequence = {signal, kTaskkill + " /f /t /pid 4711"};
    struct Case {
        const char* name;
        ManagementOutcome answer;
        bool endsOnStop;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"accepted and ended", ManagementOutcome::Answered, true, {}},
        {"accepted, still running", ManagementOutcome::Answered, false, wholeSequence},
        {"a refused password", ManagementOutcome::BadAuth, true, wholeSequence},
        {"nothing listening", ManagementOutcome::NotListening, true, wholeSequence},
        {"no answer", ManagementOutcome::NoAnswer, true, wholeSequence},
        {"a reply cut short", ManagementOutcome::CutShort, true, wholeSequence},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stop stop;
        stop.startEdge(4711, "-r --management-password x");
        stop.managementAnswer = [&] { return c.answer; };
        stop.endsOnManagementStop = c.endsOnStop;
        stop.run();
        EXPECT_EQ(stop.managementRequests,
                  std::vector<std::string>{"w stop with -r --management-password x"});
        EXPECT_EQ(stop.companions.events, c.events);
        EXPECT_EQ(stop.window.text(Control::运行状态标签), texts::kStatusIdle);
        EXPECT_EQ(stop.window.startButtonTag(), "0");
        EXPECT_EQ(stop.app.edgeRuns.current(), nullptr);
    }

    // No edge of the run: nothing is asked.
    Stop none;
    none.managementAnswer = [] { return ManagementOutcome::Answered; };
    none.run();
    EXPECT_TRUE(none.managementRequests.empty());
}

// A stop waits for jobLock (behind a peer query, say). When the run it was asked for is over by
// then, the current run is none of its business: it ends only its own 加载图标.
TEST(StopSequenceTest, AStopForARunThatIsOverOnlyEndsItsBusyLook) {
    struct Case {
        const char* title;
        std::function<std::uint64_t(Stop&)> arrange;  // gives the run the stop was asked for
    };
    const Case cases[] = {
        {"asked for with no run; a connect clicked meanwhile began one",
         [](Stop& stop) {
             stop.startEdge(4711);
             return std::uint64_t{0};
         }},
        {"a later run replaced it",
         [](Stop& stop) {
             stop.startEdge(4710);
             const std::uint64_t asked = stop.app.edgeRuns.currentNumber();
             stop.startEdge(4711);
             return asked;
         }},
        {"an earlier stop ended it",
         [](Stop& stop) {
             stop.startEdge(4711);
             const std::uint64_t asked = stop.app.edgeRuns.currentNumber();
             stop.app.edgeRuns.end(asked);
             return asked;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Stop stop;
        stop.managementAnswer = [] { return ManagementOutcome::Answered; };
        const std::uint64_t asked = c.arrange(stop);
        const std::uint64_t current = stop.app.edgeRuns.currentNumber();
        stop.runFor(asked);
        EXPECT_TRUE(stop.managementRequests.empty());
        EXPECT_TRUE(stop.companions.events.empty());
        EXPECT_TRUE(stop.edge->running);
        EXPECT_EQ(stop.app.edgeRuns.currentNumber(), current);
        EXPECT_EQ(stop.window.busyJobs, 0);
        EXPECT_EQ(stop.window.startButtonTag(), "1");
        EXPECT_EQ(stop.window.text(Control::运行状态标签), " 连接成功！点此查看日志");
        EXPECT_EQ(stop.app.logText(), "[2026-12-16 10:00:00] edge started\r\n");
    }
}

// From the moment its stop begins, a run takes no writes: the registration watch cannot show a
// failure while the edge is asked to stop, signalled or killed.
TEST(StopSequenceTest, ARunBeingStoppedTakesNoMoreWrites) {
    Stop stop;
    stop.startEdge(4711);
    stop.managementAnswer = [] { return ManagementOutcome::NoAnswer; };
    stop.run();
    EXPECT_EQ(stop.writesWhileAsked, std::vector<bool>{false});
}

// One tick of the status watch: whether the current run's edge runs, whether an edge of the
// launcher's own file runs otherwise, and which look the window shows before; then the id
// recorded, the look after and whether a stop was started.
struct WatchCase {
    const char* title;
    bool runEdgeRunning;  // the current run's edge (false: no run)
    bool ownEdgeFound;
    bool helpRunActive;
    bool runningLookBefore;
    std::uint32_t pidAfter;
    bool runningLookAfter;
    int stopsStarted;
};

TEST(StatusWatchTest, FollowsWhetherAnEdgeOfTheLauncherRuns) {
    const WatchCase cases[] = {
        {"the run's edge keeps the running look", true, false, false, true, 4711, true, 0},
        {"an edge left by an earlier launcher is adopted", false, true, false, false, 5150, true,
         0},
        {"an edge gone from outside is stopped", false, false, false, true, 77, false, 1},
        {"idle without an edge stays idle", false, false, false, false, 77, false, 0},
        // The adapter check's help run bears the edge's name and path.
        {"the help run is no edge", false, true, true, false, 77, false, 0},
    };
    for (const WatchCase& c : cases) {
        SCOPED_TRACE(c.title);
        AppState app;
        app.edgePid = 77;
        app.appendLog("line\r\n");
        app.helpRunActive = c.helpRunActive;
        if (c.runEdgeRunning) {
            app.edgeRuns.begin(std::make_shared<FakeHeldProcess>(4711), nullptr);
        }
        FakeMainWindow window;
        window.setStartButtonLook(c.runningLookBefore);
        int stops = 0;
        statusWatchTick(app, {window,
                              [&]() -> std::shared_ptr<HeldProcess> {
                                  return c.ownEdgeFound ? std::make_shared<FakeHeldProcess>(5150)
                                                        : nullptr;
                              },
                              [&](std::uint64_t, StopPurpose) { ++stops; }});
        EXPECT_EQ(app.edgePid.load(), c.pidAfter);
        EXPECT_EQ(window.startButtonTag(), c.runningLookAfter ? "1" : "0");
        EXPECT_EQ(window.isEnabled(Control::组名称), !c.runningLookAfter);
        EXPECT_EQ(stops, c.stopsStarted);
        EXPECT_EQ(app.edgeRuns.currentRuns(), c.runningLookAfter);
        // Only the change to the idle look empties the run log.
        EXPECT_EQ(app.logText(), c.stopsStarted == 1 ? "" : "line\r\n");
    }
}

// A connect starts its edge and then begins its run. A watch tick that looked for a run before
// the connect began it finds that very edge: the connect's run stays current, so that what its
// monitor writes (the connected status, the address, the log) still lands.
TEST(StatusWatchTest, ARunBegunWhileTheTickLooksForTheEdgeStaysCurrent) {
    AppState app;
    FakeMainWindow window;
    std::shared_ptr<const EdgeRun> begun;
    int stops = 0;
    statusWatchTick(app, {window,
                          [&]() -> std::shared_ptr<HeldProcess> {
                              begun = app.edgeRuns.begin(std::make_shared<FakeHeldProcess>(4711),
                                                         nullptr);
                              return std::make_shared<FakeHeldProcess>(4711);
                          },
                          [&](std::uint64_t, StopPurpose) { ++stops; }});
    ASSERT_NE(begun, nullptr);
    EXPECT_EQ(app.edgeRuns.current(), begun);
    EXPECT_TRUE(app.edgeRuns.whileCurrent(begun->number, [] {}));
    EXPECT_EQ(app.edgePid.load(), 4711u);
    EXPECT_EQ(window.startButtonTag(), "1");
    EXPECT_EQ(stops, 0);
}

// The watch stops the run it saw end, and the stop learns which one: a run whose edge ended with
// no stop of the launcher begun ended by itself; one whose stop has begun is the launcher's own
// stop. While a restart runs, its own stop is under way and its connect follows, so the watch
// starts none.
TEST(StatusWatchTest, AnEndedRunIsStoppedByNumberExceptDuringARestart) {
    const struct {
        const char* title;
        bool restartRunning;
        bool stopBegun;
        std::vector<StopPurpose> purposes;
        std::string status;
    } cases[] = {
        {"ended by itself", false, false, {StopPurpose::EndedByItself}, " 连接失败！点此查看日志"},
        {"ended by the launcher's stop", false, true, {StopPurpose::Stop}, " 等待开启"},
        {"during a restart", true, true, {}, " 连接成功！点此查看日志"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        AppState app;
        app.restartRunning = c.restartRunning;
        const auto run =
            app.edgeRuns.begin(std::make_shared<FakeHeldProcess>(4711, false), nullptr);
        if (c.stopBegun) {
            app.edgeRuns.beginStop(run->number);
        }
        FakeMainWindow window;
        window.setStartButtonLook(true);
        window.setText(Control::运行状态标签, " 连接成功！点此查看日志");
        std::vector<std::uint64_t> stopped;
        std::vector<StopPurpose> purposes;
        statusWatchTick(app, {window, [] { return std::shared_ptr<HeldProcess>(); },
                              [&](std::uint64_t runNumber, StopPurpose purpose) {
                                  stopped.push_back(runNumber);
                                  purposes.push_back(purpose);
                              }});
        EXPECT_EQ(stopped, std::vector<std::uint64_t>(c.purposes.size(), run->number));
        EXPECT_EQ(purposes, c.purposes);
        EXPECT_EQ(window.startButtonTag(), c.restartRunning ? "1" : "0");
        EXPECT_EQ(window.text(Control::运行状态标签), c.status);
    }
}

// An edge that ends by itself (a taken adapter, a bad key, a crash), told as the edge's output
// and the watch's ticks, with what the window shows after each: the user can connect again, but
// the failure shows, a balloon tells, and the lines that say why stay in the run log until the
// next connect.
TEST(StatusWatchTest, AnEdgeThatEndsByItselfLeavesTheFailureAndItsLog) {
    Stop stop;
    stop.app.clearLog();
    const auto edge = stop.startEdge(4711);
    EdgeOutputLines output(stop.window);
    const std::string registered =
        "18/Dec/2026 10:00:00 [edge_utils.c:2730] [OK] edge <<< "
        "================ >>> supernode\r\n";
    const std::string ended = "18/Dec/2026 10:00:05 [edge.c:1250] ERROR: tap device error\r\n";
    std::vector<std::pair<std::uint64_t, StopPurpose>> started;
    const auto tick = [&] {
        statusWatchTick(stop.app, {stop.window, [] { return std::shared_ptr<HeldProcess>(); },
                                   [&](std::uint64_t number, StopPurpose purpose) {
                                       started.emplace_back(number, purpose);
                                   }});
    };

    stop.app.appendLog(output.processOutputPiece(registered));
    tick();
    EXPECT_EQ(stop.window.text(Control::运行状态标签), " 连接成功！点此查看日志");
    EXPECT_TRUE(started.empty());

    stop.app.appendLog(output.processOutputPiece(ended));
    edge->running = false;
    tick();
    EXPECT_EQ(stop.window.text(Control::运行状态标签), " 连接失败！点此查看日志");
    EXPECT_EQ(stop.window.notices.back(), texts::kEdgeEndedNotice);
    EXPECT_EQ(stop.window.startButtonTag(), "0");
    EXPECT_TRUE(stop.window.isEnabled(Control::组名称));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].second, StopPurpose::EndedByItself);

    // The stop it started tidies up and leaves the failure and the log as they are.
    stop.runFor(started[0].first, started[0].second);
    EXPECT_EQ(stop.window.text(Control::运行状态标签), " 连接失败！点此查看日志");
    EXPECT_EQ(stop.window.notices.back(), texts::kEdgeEndedNotice);
    EXPECT_EQ(stop.window.trayImage, TrayImage::Idle);
    EXPECT_TRUE(stop.window.isEnabled(Control::开始按钮));
    EXPECT_FALSE(stop.window.isVisible(Control::加载图标));
    EXPECT_EQ(stop.app.edgeRuns.current(), nullptr);
    EXPECT_TRUE(stop.companions.events.empty()) << "an edge that has ended is neither signalled "
                                                   "nor killed";
    const std::string log = stop.app.logText();
    EXPECT_NE(log.find("supernode"), std::string::npos) << log;
    EXPECT_NE(log.find("tap device error"), std::string::npos) << log;

    tick();
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(stop.window.text(Control::运行状态标签), " 连接失败！点此查看日志");
}

// At the session's end the current run's edge is asked to stop on its port, and given time to end.
TEST(StopAtSessionEndTest, AsksTheRunningEdgeToStop) {
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "an edge runs" : "no edge runs");
        Stop stop;
        stop.managementAnswer = [] { return ManagementOutcome::Answered; };
        if (running) {
            stop.startEdge(4711);
        }
        stopEdgeAtSessionEnd(stop.app, stop.askEdge());
        EXPECT_EQ(stop.managementRequests, running ? std::vector<std::string>{"w stop with -r"}
                                                   : std::vector<std::string>{});
        if (running) {
            EXPECT_FALSE(stop.edge->running);
        }
    }
}

}  // namespace
}  // namespace vextral
