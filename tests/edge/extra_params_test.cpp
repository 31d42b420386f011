#include "edge/extra_params.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/app_state.h"
#include "edge/edge_texts.h"
#include "edge/stop_sequence.h"
#include "settings/memory_settings_store.h"
#include "support/fake_held_process.h"
#include "support/fake_main_window.h"

namespace vextral {
namespace {

// The extra-options window over a fake main window; the restart's steps are recorded in order.
struct Save {
    AppState app;
    FakeMainWindow window;
    MemorySettingsStore settings;
    std::string box;
    bool closed = false;
    std::vector<std::string> messages;
    int edgeChecksUntilGone = 0;
    int waitsUntilQuit = -1;  // the wait of this number (from 0) sees a quit message; -1: none
    int waitedMs = 0;
    std::vector<std::string> steps;
    // Runs inside the first wait, as a click handled while the restart pumps messages.
    std::function<void()> duringFirstWait;
    // Whether 加载图标 showed as the stop, resp. the connect, was started.
    std::vector<bool> busyAtStarts;
    // The runs the stops were started for.
    std::vector<std::uint64_t> stoppedRuns;

    Save() {
        app.extraParams.set("-r");
        settings.writeSetting("Param", "-r");
    }

    void run() {
        saveExtraParams(
            app,
            {window, settings, [this] { return box; },
             [this](std::string_view text) { box = std::string(text); }, [this] { closed = true; },
             [this](std::string_view text) { messages.emplace_back(text); },
             [this](std::uint64_t runNumber) {
                 stoppedRuns.push_back(runNumber);
                 steps.push_back("stop [" + window.text(Control::运行状态标签) + "]");
                 busyAtStarts.push_back(window.isVisible(Control::加载图标));
             },
             [this] {
                 steps.push_back("connect with " + app.extraParams.get());
                 busyAtStarts.push_back(window.isVisible(Control::加载图标));
             },
             [this] {
                 steps.push_back("edge?");
                 return edgeChecksUntilGone-- > 0;
             },
             [this](int ms) {
                 steps.push_back("wait " + std::to_string(ms));
                 if (duringFirstWait) {
                     std::exchange(duringFirstWait, nullptr)();
                 }
                 waitedMs += ms;
                 return waitsUntilQuit-- != 0;
             }});
    }
};

struct SaveCase {
    const char* title;
    std::string typed;
    std::optional<std::string> stored;  // none: refused with the tip
    std::string boxAfter;
};

TEST(SaveExtraParamsTest, StoresOneLineAndRefusesMore) {
    const SaveCase cases[] = {
        {"one line", "-r -v", "-r -v", "-r -v"},
        {"a trailing empty line is cleaned away", "-r -v\r\n", "-r -v", "-r -v"},
        {"an empty box", "", "", ""},
        {"two lines", "-r\r\n-v", std::nullopt, "-r\r\n-v"},
        {"two lines around an empty one", "-r\r\n\r\n-v", std::nullopt, "-r\r\n-v"},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.title);
        Save save;
        save.box = c.typed;
        save.run();
        EXPECT_EQ(save.box, c.boxAfter);
        EXPECT_EQ(save.settings.storedText("Param"), c.stored.value_or("-r"));
        EXPECT_EQ(save.app.extraParams.get(), c.stored.value_or("-r"));
        EXPECT_EQ(save.closed, c.stored.has_value());
        if (c.stored) {
            EXPECT_TRUE(save.window.tips.empty());
        } else {
            ASSERT_EQ(save.window.tips.size(), 1u);
            EXPECT_EQ(save.window.tips[0].text, texts::kExtraParamsOneLine);
            EXPECT_FALSE(save.window.tips[0].autoHide);
        }
        EXPECT_TRUE(save.messages.empty());
        EXPECT_TRUE(save.steps.empty());  // idle: no restart
    }
}

TEST(SaveExtraParamsTest, AFailedWriteIsSaidAndKeepsTheOldOptionsAndTheWindow) {
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "running" : "idle");
        Save save;
        save.window.setStartButtonLook(running);
        save.settings.failWrites("拒绝访问。");
        save.box = "-r -v\r\n";
        save.run();
        EXPECT_EQ(save.messages, (std::vector<std::string>{"保存失败：拒绝访问。"}));
        EXPECT_EQ(save.app.extraParams.get(), "-r");
        EXPECT_EQ(save.settings.storedText("Param"), "-r");
        EXPECT_FALSE(save.closed);
        EXPECT_EQ(save.box, "-r -v");  // cleaned, as the user will save it again
        EXPECT_TRUE(save.steps.empty()) << "no restart";
        EXPECT_EQ(save.window.text(Control::运行状态标签), " 等待开启");
        EXPECT_TRUE(save.window.tips.empty());
    }
}

TEST(SaveExtraParamsTest, WhileRunningRestartsOnceTheEdgeHasGoneAndASecondPassed) {
    Save save;
    save.window.setStartButtonLook(true);
    save.box = "-r -v";
    save.edgeChecksUntilGone = 2;
    save.run();
    EXPECT_TRUE(save.closed);
    EXPECT_EQ(save.steps,
              (std::vector<std::string>{"stop [正在重启……]", "edge?", "wait 200", "edge?",
                                        "wait 200", "edge?", "wait 1000", "connect with -r -v"}));
    EXPECT_FALSE(save.window.isEnabled(Control::开始按钮));
    // 加载图标 turns through the whole restart, also in the gap between the stop's end and the
    // connect's start; the restart's own share ends once the connect (which has its own) started.
    EXPECT_EQ(save.busyAtStarts, (std::vector<bool>{true, true}));
    EXPECT_EQ(save.window.busyJobs, 0);
}

// The restart pumps messages while it waits, so the status watch ticks. After the stop ended the
// edge but before it ended the run, a tick sees a run whose edge is gone; it must start no
// second stop, which would enable 开始按钮 before the restart's connect.
TEST(SaveExtraParamsTest, TheWatchStartsNoStopWhileARestartRuns) {
    Save save;
    const auto edge = std::make_shared<FakeHeldProcess>(4711);
    const auto run = save.app.edgeRuns.begin(edge, nullptr, "-r");
    save.window.setStartButtonLook(true);
    save.box = "-r -v";
    save.edgeChecksUntilGone = 1;
    int watchStops = 0;
    save.duringFirstWait = [&] {
        edge->running = false;
        statusWatchTick(save.app, {save.window, [] { return std::shared_ptr<HeldProcess>(); },
                                   [&](std::uint64_t, StopPurpose) { ++watchStops; }});
    };
    save.run();
    EXPECT_EQ(watchStops, 0);
    EXPECT_EQ(save.stoppedRuns, std::vector<std::uint64_t>{run->number});
    EXPECT_EQ(save.steps.back(), "connect with -r -v");
    EXPECT_FALSE(save.window.isEnabled(Control::开始按钮));
}

// A second save while the restart waits for the edge (the options window opened again and saved)
// is refused: it would nest a second restart whose connect follows the user's next stop.
TEST(SaveExtraParamsTest, ASecondSaveDuringARestartDoesNotNest) {
    Save save;
    save.window.setStartButtonLook(true);
    save.box = "-r -v";
    save.edgeChecksUntilGone = 2;
    save.duringFirstWait = [&save] {
        save.box = "-k secret";
        save.run();
    };
    save.run();
    EXPECT_EQ(save.steps,
              (std::vector<std::string>{"stop [正在重启……]", "edge?", "wait 200", "edge?",
                                        "wait 200", "edge?", "wait 1000", "connect with -r -v"}));
    EXPECT_EQ(save.settings.storedText("Param"), "-r -v");
    ASSERT_EQ(save.window.tips.size(), 1u);
    EXPECT_EQ(save.window.tips[0].text, "正在重启……");
    EXPECT_FALSE(save.app.restartRunning);
}

// A quit message (the program is ending) seen by a wait ends the restart there: no further wait,
// no connect.
TEST(SaveExtraParamsTest, AQuitMessageDuringTheRestartEndsIt) {
    const struct {
        const char* title;
        int waitsUntilQuit;
        std::vector<std::string> steps;
    } cases[] = {
        {"while the edge is still there",
         1,
         {"stop [正在重启……]", "edge?", "wait 200", "edge?", "wait 200"}},
        {"in the second after the edge has gone",
         2,
         {"stop [正在重启……]", "edge?", "wait 200", "edge?", "wait 200", "edge?", "wait 1000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Save save;
        save.window.setStartButtonLook(true);
        save.box = "-r -v";
        save.edgeChecksUntilGone = 2;
        save.waitsUntilQuit = c.waitsUntilQuit;
        save.run();
        EXPECT_EQ(save.steps, c.steps);
    }
}

// An edge that outlives the restart's 15 s: no connect, and the window shows the edge running
// with the start button usable again instead of "正在重启……" for good.
TEST(SaveExtraParamsTest, AnEdgeThatDoesNotGoEndsTheRestartAfterItsDeadline) {
    Save save;
    save.window.setStartButtonLook(true);
    save.box = "-r -v";
    save.edgeChecksUntilGone = 1'000'000;
    save.run();
    EXPECT_EQ(save.waitedMs, 15000);
    EXPECT_EQ(save.steps.front(), "stop [正在重启……]");
    EXPECT_EQ(save.steps.back(), "edge?");
    EXPECT_EQ(std::count(save.steps.begin(), save.steps.end(), "wait 200"), 75);
    EXPECT_EQ(std::count_if(save.steps.begin(), save.steps.end(),
                            [](const std::string& step) { return step.rfind("connect", 0) == 0; }),
              0);
    EXPECT_EQ(save.app.extraParams.get(), "-r -v");  // stored: the next start uses them
    EXPECT_EQ(save.window.startButtonTag(), "1");
    EXPECT_TRUE(save.window.isEnabled(Control::开始按钮));
    EXPECT_FALSE(save.window.isVisible(Control::加载图标));
    EXPECT_EQ(save.window.text(Control::运行状态标签), " 后台运行");
}

}  // namespace
}  // namespace vextral
