/*
 * Checks what the main window's controls do to the program's state, the stored settings and the
 * window itself. A test fills a fake window and an in-memory settings store, calls a handler and
 * reads back texts, tips and stored values. The handlers read a box's state as it is after the
 * click, which is why the tests set the tick first. Further tests cover the running and idle
 * looks, the order in which a reset deletes settings, and the links and text of the main menu.
 */
#include "main_window/main_window_handlers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_state.h"
#include "main_window/main_menu.h"
#include "main_window/reset_settings.h"
#include "main_window_port/run_state.h"
#include "settings/memory_settings_store.h"
#include "support/fake_main_window.h"
#include "window_kit/product.h"

namespace vextral {
namespace {

TEST(MinimizeTest, OneNoticePerRun) {
    AppState app;
    FakeMainWindow window;

    onMinimized(app, window);
    onMinimized(app, window);
    onMinimized(app, window);

    // The count rises with each call but the notice is given once; the side windows are closed on
    // each call.
    EXPECT_EQ(window.notices, std::vector<std::string>{"已最小化到系统通知栏"});
    EXPECT_EQ(app.minimizeNoticeCount, 3);
    EXPECT_EQ(window.sideWindowClosings, 3);
    EXPECT_FALSE(window.isVisible(Control::MainWindow));
}

TEST(DhcpBoxTest, TickingAndClearingStoreTheModeAndFillTheAddress) {
    struct Case {
        const char* title;
        bool nowChecked;
        const char* storedIp;  // nullptr: none stored
        std::string expectedIp;
        std::string expectedAutoIp;
    };
    const std::vector<Case> cases = {
        {"ticked", true, "10.1.2.3", "等待分配...", "yes"},
        {"cleared without stored address", false, nullptr, "192.168.155.1", "no"},
        {"cleared with stored address", false, "10.1.2.3", "10.1.2.3", "no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        MemorySettingsStore settings;
        if (c.storedIp) {
            settings.writeSetting("IP", c.storedIp);
        }
        FakeMainWindow window;
        // A text that no case expects, so a handler that left the field alone would fail in every
        // row. The ticked row also has a stored address, which must give way to the waiting text.
        window.setText(Control::虚拟IP, "1.1.1.1");
        window.setChecked(Control::DHCP选择框, c.nowChecked);

        onDhcpClicked(window, settings);

        EXPECT_EQ(window.text(Control::虚拟IP), c.expectedIp);
        EXPECT_EQ(settings.storedText("AutoIP"), c.expectedAutoIp);
    }
}

TEST(ForceRelayBoxTest, TickingWarnsAndStoresNo) {
    MemorySettingsStore settings;
    FakeMainWindow window;

    window.setChecked(Control::强制中转, true);
    onForceRelayClicked(window, settings);
    // The box and the setting are opposites: forcing the relay stores no for P2P, clearing the box
    // stores yes.
    EXPECT_EQ(settings.storedText("P2P"), "no");
    ASSERT_EQ(window.tips.size(), 1u);
    EXPECT_EQ(window.tips[0].text, "如果启用该选项，则有可能导致延迟增加");
    EXPECT_TRUE(window.tips[0].autoHide);

    window.setChecked(Control::强制中转, false);
    onForceRelayClicked(window, settings);
    EXPECT_EQ(settings.storedText("P2P"), "yes");
    EXPECT_EQ(window.tips.size(), 1u);
}

TEST(ServerBoxTest, PickingChoosesTheEntryAtThePosition) {
    AppState app;
    app.serverList.set({"a.example:7777", "b.example:7777"});
    app.selectedServer.set("a.example:7777");
    MemorySettingsStore settings;

    // Position 1 is the second entry, as counting starts at 0. The choice takes the list's text,
    // while ServerLast keeps the text passed in, here with its addition.
    onServerPicked(app, settings, 1, "b.example:7777 (custom)");
    EXPECT_EQ(app.selectedServer.get(), "b.example:7777");
    EXPECT_EQ(settings.storedText("ServerLast"), "b.example:7777 (custom)");

    // With two entries, -1 and 2 lie just outside the list on either side. Neither the choice nor
    // the stored text may change.
    for (int outside : {-1, 2}) {
        onServerPicked(app, settings, outside, "elsewhere");
        EXPECT_EQ(app.selectedServer.get(), "b.example:7777");
        EXPECT_EQ(settings.storedText("ServerLast"), "b.example:7777 (custom)");
    }
}

TEST(CopyButtonTest, CopiesTheSourceTextAndTipsOnlyOnSuccess) {
    for (bool clipboardWorks : {true, false}) {
        FakeMainWindow window;
        window.setText(Control::组名称, "pelladon_ab12cd34");
        window.setText(Control::虚拟IP, "10.1.2.3");
        std::vector<std::string> copied;

        onCopyClicked(window, Control::虚拟IP, [&](std::string_view text) {
            copied.emplace_back(text);
            return clipboardWorks;
        });

        EXPECT_EQ(copied, std::vector<std::string>{"10.1.2.3"});
        ASSERT_EQ(window.tips.size(), clipboardWorks ? 1u : 0u);
        if (clipboardWorks) {
            EXPECT_EQ(window.tips[0].text, "已复制");
            EXPECT_TRUE(window.tips[0].autoHide);
        }
    }
}

TEST(RunStateTest, RunningAndIdleLooks) {
    AppState app;
    FakeMainWindow window;
    app.appendLog("line\r\n");
    window.setText(Control::运行状态标签, " 连接成功！点此查看日志");

    setRunState(window, app, true);
    EXPECT_EQ(window.startButtonTag(), "1");
    for (Control input : {Control::组名称, Control::虚拟IP, Control::服务器框, Control::图片框3}) {
        EXPECT_FALSE(window.isEnabled(input));
    }
    // Going to running leaves the status text and the log as they are; the return to idle resets
    // the label and empties the log.
    EXPECT_EQ(window.text(Control::运行状态标签), " 连接成功！点此查看日志");
    EXPECT_EQ(app.logText(), "line\r\n");

    setRunState(window, app, false);
    EXPECT_EQ(window.startButtonTag(), "0");
    for (Control input : {Control::组名称, Control::虚拟IP, Control::服务器框, Control::图片框3}) {
        EXPECT_TRUE(window.isEnabled(input));
    }
    EXPECT_EQ(window.text(Control::运行状态标签), " 等待开启");
    EXPECT_EQ(app.logText(), "");
}

// A mock takes the store's place here because the reset test is about the calls and their order,
// not the values left behind.
class RecordingSettings : public SettingsStore {
  public:
    MOCK_METHOD(std::string, readSetting, (std::string_view, std::string_view), (const, override));
    MOCK_METHOD(WriteResult, writeSetting, (std::string_view, std::string_view), (override));
    MOCK_METHOD(bool, deleteSetting, (std::string_view), (override));
};

TEST(ResetTest, DeletesTheEightSettingsInOrder) {
    RecordingSettings settings;
    // While this object lives, new expectations join one sequence, so a deletion out of order
    // fails. The false returned by each one shows that the reset goes on to the next name
    // regardless.
    testing::InSequence order;
    for (const char* name :
         {"AutoIP", "IP", "P2P", "Name", "ServerCustom", "ServerFree", "ServerLast", "Param"}) {
        EXPECT_CALL(settings, deleteSetting(testing::Eq(std::string_view(name))))
            .WillOnce(testing::Return(false));
    }
    deleteResetSettings(settings);
}

TEST(MainMenuTest, LinksOpenPagesOfTheWebHostAndAboutThanks) {
    EXPECT_EQ(pageAddress(menu::pageOfCommand(menu::kCorlane)),
              std::string("https://") + VEXTRAL_WEB_HOST + "/357.html");
    EXPECT_EQ(menu::pageOfCommand(menu::kSelfHostedServer), "/336.html");
    EXPECT_EQ(menu::pageOfCommand(menu::kMobileClient), "/2601.html");
    EXPECT_EQ(menu::pageOfCommand(menu::kMoreTutorials), "/?s=n2n&client=true");
    EXPECT_EQ(menu::pageOfCommand(menu::kExit), "");
    // Searching backwards from position 0 can match only there, so this tests the beginning of the
    // text.
    EXPECT_EQ(menu::aboutText().rfind("特别感谢：\r\n", 0), 0u);
}

// The About box thanks, one per line: the n2n source repository, a community build of n2n, and
// the user chat group's number, which stands alone on its line. A simulation build says so after
// a blank line.
TEST(MainMenuTest, AboutTextHasOneItemPerLineAndTheGroupNumberAlone) {
    std::vector<std::string> lines;
    const std::string text = menu::aboutText();
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find("\r\n", start);
        // At the last line end is npos, and substr cuts the huge length off at the end of the
        // text. Storing before the break keeps that line.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 2;
    }
    std::vector<std::string> expected{"特别感谢：", VEXTRAL_N2N_SOURCE_URL,
                                      VEXTRAL_N2N_COMMUNITY_BUILD_URL, VEXTRAL_USER_GROUP_NUMBER};
#ifdef VEXTRAL_SIMULATION_BUILD
    expected.insert(expected.end(), {"", std::string(menu::kSimulationBuildNote)});
    EXPECT_NE(lines.back().find("simulation build"), std::string::npos);
#endif
    // Stops the test on a mismatch, so that lines[3] below is sure to exist.
    ASSERT_EQ(lines, expected);
    const std::string& groupNumber = lines[3];
    // An empty text would pass the digit search below, so it is ruled out first.
    ASSERT_FALSE(groupNumber.empty());
    EXPECT_EQ(groupNumber.find_first_not_of("0123456789"), std::string::npos) << groupNumber;
}

}  // namespace
}  // namespace vextral
