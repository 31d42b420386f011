#include "edge/extra_params.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "edge/edge_texts.h"
#include "settings/memory_settings_store.h"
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
    int edgeChecksUntilGone = 0;
    std::vector<std::string> steps;
    // Whether 加载图标 showed as the stop, resp. the connect, was started.
    std::vector<bool> busyAtStarts;

    Save() { app.extraParams.set("-r"); }

    void run() {
        saveExtraParams(
            app,
            {window, settings, [this] { return box; },
             [this](std::string_view text) { box = std::string(text); }, [this] { closed = true; },
             [this] {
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
             [this](int ms) { steps.push_back("wait " + std::to_string(ms)); }});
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
        EXPECT_EQ(save.settings.storedText("Param"), c.stored);
        EXPECT_EQ(save.app.extraParams.get(), c.stored.value_or("-r"));
        EXPECT_EQ(save.closed, c.stored.has_value());
        if (c.stored) {
            EXPECT_TRUE(save.window.tips.empty());
        } else {
            ASSERT_EQ(save.window.tips.size(), 1u);
            EXPECT_EQ(save.window.tips[0].text, texts::kExtraParamsOneLine);
            EXPECT_FALSE(save.window.tips[0].autoHide);
        }
        EXPECT_TRUE(save.steps.empty());  // idle: no restart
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

}  // namespace
}  // namespace vextral
