// The shell's portable sequences: what a tray event does, keeping the tray icon, and the reset.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main_window/reset_settings.h"
#include "main_window/tray_event_policy.h"
#include "main_window/tray_icon_keeper.h"
#include "settings/memory_settings_store.h"
#include "tray/tray_icon.h"

namespace vextral {
namespace {

TEST(TrayEventPolicyTest, ClicksToggleTheWindowRightClickOpensTheMenu) {
    struct Case {
        int eventCode;
        MainWindowState state;
        TrayAction expected;
    };
    // The flags are minimized, then maximized.
    const MainWindowState normal{false, false};
    const MainWindowState minimized{true, false};
    const MainWindowState maximized{false, true};
    // A double-click has the same effect as a click because a button down comes before it. On a
    // normal window the button down minimises, then the double-click finds it minimized and shows
    // it again, so the pair leaves the window as it was.
    const Case cases[] = {
        {TrayIcon::kLeftButtonDown, minimized, TrayAction::ShowWindow},
        {TrayIcon::kLeftButtonDown, normal, TrayAction::MinimizeWindow},
        {TrayIcon::kLeftButtonDown, maximized, TrayAction::None},
        {TrayIcon::kLeftDoubleClick, minimized, TrayAction::ShowWindow},
        {TrayIcon::kLeftDoubleClick, normal, TrayAction::MinimizeWindow},
        {TrayIcon::kRightButtonDown, normal, TrayAction::OpenMenu},
        {TrayIcon::kRightButtonDown, minimized, TrayAction::OpenMenu},
        {TrayIcon::kTaskbarCreatedEvent, minimized, TrayAction::AddIconAgain},
        {TrayIcon::kOwnerDestroyedEvent, normal, TrayAction::None},
        {512 /* mouse move */, minimized, TrayAction::None},
        {514 /* left button up */, normal, TrayAction::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.eventCode << " minimized "
                                        << c.state.minimized << " maximized " << c.state.maximized);
        EXPECT_EQ(trayEventAction(c.eventCode, c.state), c.expected);
    }
}

// The shell refuses the icon while it is not ready (at logon): the keeper tries again on every
// tick until the icon is in, then stops.
TEST(TrayIconKeeperTest, RetriesUntilTheShellTakesTheIconThenStops) {
    int refusalsLeft = 2;
    int attempts = 0;
    std::vector<bool> retrying;
    TrayIconKeeper keeper(
        [&] {
            ++attempts;
            return refusalsLeft-- <= 0;
        },
        [&](bool on) { retrying.push_back(on); });

    keeper.add();
    EXPECT_FALSE(keeper.iconShown());
    EXPECT_EQ(retrying, std::vector<bool>{true});
    keeper.onRetryTick();
    EXPECT_FALSE(keeper.iconShown());
    keeper.onRetryTick();
    EXPECT_TRUE(keeper.iconShown());
    // The callback reports changes only: the refused first tick added no second true, and success
    // added one false.
    EXPECT_EQ(retrying, (std::vector<bool>{true, false}));
    keeper.onRetryTick();  // a tick already queued: nothing more
    EXPECT_EQ(attempts, 3);

    // The taskbar is re-created and this time the shell refuses again: retrying resumes.
    refusalsLeft = 1;
    // add() has to ask the shell again although iconShown() still holds from before, because a new
    // taskbar has lost the icon. The count had dropped to -1, so it is set to 1 for exactly one
    // refusal.
    keeper.add();
    EXPECT_EQ(retrying, (std::vector<bool>{true, false, true}));
    keeper.onRetryTick();
    EXPECT_TRUE(keeper.iconShown());
    EXPECT_EQ(retrying, (std::vector<bool>{true, false, true, false}));
}

TEST(TrayIconKeeperTest, AnIconTakenAtOnceNeedsNoRetries) {
    std::vector<bool> retrying;
    TrayIconKeeper keeper([] { return true; }, [&](bool on) { retrying.push_back(on); });
    keeper.add();
    EXPECT_TRUE(keeper.iconShown());
    // The callback must not run at all here, not even with false, since retrying was never
    // switched on.
    EXPECT_TRUE(retrying.empty());
}

// Every value the launcher stores under its settings key.
constexpr std::string_view kStoredNames[] = {"AutoIP",       "IP",         "P2P",        "Name",
                                             "ServerCustom", "ServerFree", "ServerLast", "Param"};

TEST(ResetSequenceTest, AgreedResetDeletesRemovesTheIconThenRestarts) {
    MemorySettingsStore settings;
    for (const std::string_view name : kStoredNames) {
        settings.writeSetting(name, "x");
    }
    // A value outside the list shows that the reset deletes by name instead of emptying the whole
    // store.
    settings.writeSetting("Other", "kept");
    std::vector<std::string> steps;
    resetSettings({
        .settings = settings,
        .confirmReset =
            [&] {
                steps.push_back("ask");
                return true;
            },
        .removeTrayIcon =
            [&] {
                // Reading the setting inside the callback records the order: Name was stored as
                // "x", so getting the fallback back means the deletion had already happened when
                // the icon was removed.
                steps.push_back(settings.readSetting("Name", "") == "" ? "icon after delete"
                                                                       : "icon before delete");
            },
        .restartLauncher = [&] { steps.push_back("restart"); },
        .launcherIsAdministratorsOnly = [] { return true; },
        .endWithoutRestart = [&] { steps.push_back("end"); },
    });
    // The exact list also proves that "end" did not run: restarting and ending without a restart
    // exclude each other.
    EXPECT_EQ(steps, (std::vector<std::string>{"ask", "icon after delete", "restart"}));
    for (const std::string_view name : kStoredNames) {
        // A deleted name yields the fallback "gone", while one that was left would yield "x".
        EXPECT_EQ(settings.readSetting(name, "gone"), "gone") << name;
    }
    EXPECT_EQ(settings.readSetting("Other", ""), "kept");
}

// A launcher whose file others could swap in the second before the restart starts it elevated
// is not restarted: it ends, and the user starts it again.
TEST(ResetSequenceTest, ALauncherOthersCanReplaceEndsInsteadOfRestarting) {
    MemorySettingsStore settings;
    settings.writeSetting("Name", "mine");
    std::vector<std::string> steps;
    resetSettings({
        .settings = settings,
        .confirmReset = [] { return true; },
        .removeTrayIcon = [&] { steps.push_back("icon"); },
        .restartLauncher = [&] { steps.push_back("restart"); },
        .launcherIsAdministratorsOnly = [] { return false; },
        .endWithoutRestart = [&] { steps.push_back("end"); },
    });
    // Only the last step differs from a normal reset: the icon is still removed and the settings
    // are still deleted, as the next check shows.
    EXPECT_EQ(steps, (std::vector<std::string>{"icon", "end"}));
    EXPECT_EQ(settings.readSetting("Name", "gone"), "gone");
}

TEST(ResetSequenceTest, CancelChangesNothing) {
    MemorySettingsStore settings;
    settings.writeSetting("Name", "mine");
    // One flag serves every callback after the question. The launcher check sets it too, by an
    // assignment whose value it returns, so even asking about the launcher after a cancel fails
    // the test.
    bool touched = false;
    resetSettings({
        .settings = settings,
        .confirmReset = [] { return false; },
        .removeTrayIcon = [&] { touched = true; },
        .restartLauncher = [&] { touched = true; },
        .launcherIsAdministratorsOnly = [&] { return touched = true; },
        .endWithoutRestart = [&] { touched = true; },
    });
    EXPECT_FALSE(touched);
    EXPECT_EQ(settings.readSetting("Name", ""), "mine");
}

}  // namespace
}  // namespace vextral
