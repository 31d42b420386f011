/*
 * Checks how stored settings reach the form and what start-up then does, with settings in memory
 * and a fake window. For each RestoreCase the store is filled, restoreSettingsIntoForm runs, and
 * the form and the extra parameters are compared with the row. StartupRun bundles the store,
 * window and state with callbacks that count calls and record what they saw: a test sets its
 * fields, calls run() once and reads the results back. The last tests cover AppState's folder
 * paths and run log on their own.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "settings/memory_settings_store.h"
#include "support/fake_held_process.h"
#include "support/fake_main_window.h"

namespace vextral {
namespace {

// A stored value: text, or a value of a non-text type (as a REG_DWORD).
struct Stored {
    std::string name;
    // Without text the name is still present in the store, but with a value that can't be read as
    // text; that is a different case from a name left out.
    std::optional<std::string> text;
};

struct RestoreCase {
    const char* title;
    std::vector<Stored> stored;
    bool dhcpChecked;
    std::string virtualIp;
    bool forceRelayChecked;
    std::string groupName;  // empty: a generated one is expected
    std::string extraParams;
};

// The prefix is 9 characters long and 8 random ones follow, which makes 17. The random part may
// hold only digits and lower case letters.
bool isGeneratedGroupName(const std::string& name) {
    if (name.size() != 17 || name.rfind("pelladon_", 0) != 0) {
        return false;
    }
    for (char c : name.substr(9)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) {
            return false;
        }
    }
    return true;
}

class RestoreSettingsTest : public testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreSettingsTest, PutsTheStoredSettingsIntoTheForm) {
    const RestoreCase& c = GetParam();
    MemorySettingsStore settings;
    for (const Stored& value : c.stored) {
        if (value.text) {
            settings.writeSetting(value.name, *value.text);
        } else {
            settings.writeNonTextSetting(value.name);
        }
    }
    // Read before the restore, so that the last check notices a name written, changed or removed
    // by it.
    const std::optional<std::string> storedName = settings.storedText("Name");
    FakeMainWindow window;
    AppState app;
    restoreSettingsIntoForm(app, window, settings);

    EXPECT_EQ(window.isChecked(Control::DHCP选择框), c.dhcpChecked);
    EXPECT_EQ(window.text(Control::虚拟IP), c.virtualIp);
    EXPECT_EQ(window.isChecked(Control::强制中转), c.forceRelayChecked);
    // A generated name differs from run to run, so only its form can be checked.
    if (c.groupName.empty()) {
        EXPECT_TRUE(isGeneratedGroupName(window.text(Control::组名称)))
            << window.text(Control::组名称);
    } else {
        EXPECT_EQ(window.text(Control::组名称), c.groupName);
    }
    EXPECT_EQ(app.extraParams.get(), c.extraParams);
    // Restoring only reads: a generated group name is not stored.
    EXPECT_EQ(settings.storedText("Name"), storedName);
}

// What the address field shows in each row that expects the DHCP box checked, in place of an
// address.
const std::string kWaiting = "等待分配...";

INSTANTIATE_TEST_SUITE_P(
    Table, RestoreSettingsTest,
    testing::Values(
        RestoreCase{"empty key", {}, true, kWaiting, false, "", "-r"},
        RestoreCase{"fixed address without AutoIP",
                    {{"IP", "10.1.2.3"}},
                    false,
                    "10.1.2.3",
                    false,
                    "",
                    "-r"},
        RestoreCase{"fixed address with AutoIP yes",
                    {{"IP", "10.1.2.3"}, {"AutoIP", "yes"}},
                    true,
                    kWaiting,
                    false,
                    "",
                    "-r"},
        RestoreCase{"AutoIP is compared exactly",
                    {{"IP", "10.1.2.3"}, {"AutoIP", "Yes"}},
                    false,
                    "10.1.2.3",
                    false,
                    "",
                    "-r"},
        RestoreCase{"AutoIP no with fixed address",
                    {{"IP", "10.1.2.3"}, {"AutoIP", "no"}},
                    false,
                    "10.1.2.3",
                    false,
                    "",
                    "-r"},
        RestoreCase{"AutoIP without address is not consulted",
                    {{"AutoIP", "no"}},
                    true,
                    kWaiting,
                    false,
                    "",
                    "-r"},
        RestoreCase{
            "address of a non-text type", {{"IP", std::nullopt}}, true, kWaiting, false, "", "-r"},
        RestoreCase{"P2P no checks force relay", {{"P2P", "no"}}, true, kWaiting, true, "", "-r"},
        RestoreCase{"P2P No is not no", {{"P2P", "No"}}, true, kWaiting, false, "", "-r"},
        RestoreCase{"P2P yes", {{"P2P", "yes"}}, true, kWaiting, false, "", "-r"},
        RestoreCase{"stored name and parameters",
                    {{"Name", "ark_lan"}, {"Param", "-r -v"}},
                    true,
                    kWaiting,
                    false,
                    "ark_lan",
                    "-r -v"},
        RestoreCase{"empty Param reads as -r",
                    {{"Param", ""}, {"Name", ""}},
                    true,
                    kWaiting,
                    false,
                    "",
                    "-r"},
        RestoreCase{
            "Chinese name kept as GBK", {{"Name", "小组"}}, true, kWaiting, false, "小组", "-r"}),
    [](const testing::TestParamInfo<RestoreCase>& info) {
        // Test names may hold only letters and digits here, and the titles have blanks, so each
        // case is named by its place in the table, counted from 0.
        return "case" + std::to_string(info.index);
    });

TEST(GroupNameTest, GeneratedNamesHaveThePrefixAndDiffer) {
    const std::string first = generateGroupName();
    const std::string second = generateGroupName();
    EXPECT_TRUE(isGeneratedGroupName(first)) << first;
    EXPECT_TRUE(isGeneratedGroupName(second)) << second;
    // Two calls in a row must not give the same group, or unrelated users could end up sharing
    // one.
    EXPECT_NE(first, second);
}

// The defaults describe a first start: no autostart, no edge running and no companion failure.
// Tests change them before run(), whose callbacks read the fields at the moment they are called.
struct StartupRun {
    MemorySettingsStore settings;
    FakeMainWindow window;
    AppState app;
    bool autostart = false;
    bool edgeRunning = false;
    int terminations = 0;
    int edgeSearches = 0;
    std::string companionFailure;
    // The form as the companions' step found it: group name and status.
    std::vector<std::string> formAtCompanions;
    std::vector<std::string> endMessages;

    void run() {
        StartupServices services{
            window,
            settings,
            [this] { return autostart; },
            [this] { ++terminations; },
            [this]() -> std::shared_ptr<HeldProcess> {
                // Counted so that a test can tell a search that found nothing from one that was
                // never made.
                ++edgeSearches;
                // A null pointer means that no edge was found; otherwise the fake process has the
                // id 4711, which the adoption test looks for.
                return edgeRunning ? std::make_shared<FakeHeldProcess>(4711) : nullptr;
            },
            [this] {
                // Copied during the call, because the order of the steps can't be told from the
                // form once start-up is over.
                formAtCompanions = {window.text(Control::组名称),
                                    window.text(Control::运行状态标签)};
                // The view points into the member string, which outlives the call. An empty view
                // means the companions are ready.
                return std::string_view(companionFailure);
            },
            [this](std::string_view message) { endMessages.emplace_back(message); }};
        // As the program does, on the UI thread before the window shows.
        restoreSettingsIntoForm(app, window, settings);
        // Start-up finds the form already filled; with the two calls swapped, the companions' step
        // would see a form without the stored group name.
        runStartup(app, services);
    }
};

TEST(RunStartupTest, FirstStartShowsTheIdleFormAndCountsItselfDone) {
    StartupRun startup;
    startup.run();

    EXPECT_EQ(startup.window.text(Control::MainWindow), "Vextral");
    EXPECT_EQ(startup.window.text(Control::版本标签), "v1.0");
    EXPECT_EQ(startup.window.text(Control::开机自启), "开机自启");
    EXPECT_EQ(startup.terminations, 1);
    EXPECT_EQ(startup.edgeSearches, 1);
    // With no edge found, no run is recorded, and the idle look checked below follows from that.
    EXPECT_EQ(startup.app.edgeRuns.current(), nullptr);
    EXPECT_EQ(startup.window.text(Control::运行状态标签), " 等待开启");
    EXPECT_EQ(startup.window.startButtonTag(), "0");
    EXPECT_EQ(startup.window.trayImage, TrayImage::Idle);
    // 1000 is the period once start-up has gone through; the companions' failure test expects 2000
    // where it stops early.
    EXPECT_EQ(startup.window.statusTimerPeriod, 1000);
    EXPECT_EQ(startup.app.startupJobsDone.load(), 1);
    EXPECT_TRUE(startup.endMessages.empty());
}

// The companions are prepared once the settings are in the form and an edge left running has
// been adopted; a failure there ends the launcher, and start-up goes no further.
TEST(RunStartupTest, CompanionsComeAfterTheFormAndTheirFailureEndsTheLauncher) {
    // The empty text is the successful pass, run through the same steps so that the two outcomes
    // differ only in the failure.
    for (const std::string failure : {"", "载入组件失败:Tap，请检查程序权限"}) {
        SCOPED_TRACE(failure);
        StartupRun startup;
        // A stored name makes the form's group name predictable, where an empty store would bring
        // a generated one.
        startup.settings.writeSetting("Name", "ark_lan");
        startup.edgeRunning = true;
        startup.companionFailure = failure;
        startup.run();

        // Holds in both passes: the stored name is in the form and the status already tells of the
        // adopted edge before the companions are tried.
        EXPECT_EQ(startup.formAtCompanions, (std::vector<std::string>{"ark_lan", " 后台运行"}));
        if (failure.empty()) {
            EXPECT_TRUE(startup.endMessages.empty());
            EXPECT_EQ(startup.window.statusTimerPeriod, 1000);
            EXPECT_EQ(startup.app.startupJobsDone.load(), 1);
        } else {
            // The message arrives unchanged and only once.
            EXPECT_EQ(startup.endMessages, std::vector<std::string>{failure});
            EXPECT_EQ(startup.window.statusTimerPeriod, 2000);
            // A start-up that was cut short doesn't count as a finished job.
            EXPECT_EQ(startup.app.startupJobsDone.load(), 0);
        }
    }
}

TEST(RunStartupTest, AdoptsAnEdgeLeftRunningAndMarksAutostart) {
    StartupRun startup;
    startup.autostart = true;
    startup.edgeRunning = true;
    // Stored as if by an earlier launcher, since the adopted edge was not started in this run and
    // its password can come only from the settings.
    startup.settings.writeSetting("ManagementPassword", "Kept4It");
    // Start-up adds to the count instead of setting it, so 1 becomes 2 and the two jobs may finish
    // in either order.
    startup.app.startupJobsDone = 1;  // the server-list load was faster
    startup.run();

    EXPECT_EQ(startup.window.text(Control::开机自启), "开机自启 √");
    EXPECT_EQ(startup.window.trayImage, TrayImage::Running);
    EXPECT_EQ(startup.window.startButtonTag(), "1");
    // The inputs are locked while an edge runs, also when it was adopted and not started from this
    // form.
    for (Control input : {Control::组名称, Control::虚拟IP, Control::服务器框, Control::图片框3}) {
        EXPECT_FALSE(startup.window.isEnabled(input));
    }
    EXPECT_EQ(startup.window.text(Control::运行状态标签), " 后台运行");
    // An assertion, so that the test stops here instead of reading through a null pointer below.
    ASSERT_NE(startup.app.edgeRuns.current(), nullptr);
    EXPECT_EQ(startup.app.edgeRuns.current()->process->processId(), 4711u);
    // It is asked with the password kept for the edge the launcher started last.
    EXPECT_EQ(startup.app.edgeRuns.current()->managementPassword, "Kept4It");
    EXPECT_EQ(startup.app.edgePid.load(), 4711u);
    EXPECT_EQ(startup.app.startupJobsDone.load(), 2);
}

// A click on start before start-up looked for an edge: the connect's run (or its adapter check's
// help run, which bears the edge's name) is never taken for an edge left running.
TEST(RunStartupTest, AdoptsNothingOnceAConnectHasBegunItsRun) {
    for (const bool runStillGoing : {true, false}) {
        SCOPED_TRACE(runStillGoing ? "the run's edge runs" : "the run's edge has ended");
        StartupRun startup;
        // An edge would be found if start-up searched, so the checks below can't pass merely
        // because there was nothing to adopt.
        startup.edgeRunning = true;
        // Begun before run(), as a quick click would do. The second pass uses a process that has
        // already ended: the recorded run alone is enough to hold off the adoption.
        const auto connected = startup.app.edgeRuns.begin(
            std::make_shared<FakeHeldProcess>(5150, runStillGoing), nullptr);
        startup.window.setStartButtonLook(true);
        startup.window.setText(Control::运行状态标签, " 正在连接……");
        startup.run();
        EXPECT_EQ(startup.edgeSearches, 0);
        // Compares the pointers, so the run must be the very one begun above and not a new one
        // with equal contents.
        EXPECT_EQ(startup.app.edgeRuns.current(), connected);
        // The connect's status text has to survive as well; start-up must not replace it with the
        // idle or background text.
        EXPECT_EQ(startup.window.text(Control::运行状态标签), " 正在连接……");
    }
}

TEST(AppStateTest, TempDirGetsOneBackslashAndTheCompanionPaths) {
    struct Case {
        std::wstring given;
        std::wstring tempDir;
    };
    const std::vector<Case> cases = {
        {L"C:\\Temp", L"C:\\Temp\\"},
        {L"C:\\Temp\\", L"C:\\Temp\\"},
        // "昞" is one character; in GBK its second byte is 0x5C, but it is no backslash.
        {L"C:\\昞", L"C:\\昞\\"},
        // User names outside GBK keep every character: o with diaeresis, and Hangul.
        {L"C:\\users\\Björn\\Temp", L"C:\\users\\Björn\\Temp\\"},
        {L"C:\\users\\김민준\\AppData\\Local\\Temp\\",
         L"C:\\users\\김민준\\AppData\\Local\\Temp\\"},
        {L"D:\\Björn 김\\", L"D:\\Björn 김\\"},
    };
    for (const Case& c : cases) {
        AppState app;
        app.setTempDir(c.given);
        EXPECT_EQ(app.tempDir, c.tempDir);
        EXPECT_EQ(app.edgePath, c.tempDir + L"edge_vextral.exe");
        EXPECT_EQ(app.signalPath, c.tempDir + L"signal_vextral.exe");
        EXPECT_EQ(app.tapInstallerPath, c.tempDir + L"tap_vextral.exe");
    }
}

TEST(AppStateTest, RunLogAppendsAndClears) {
    AppState app;
    // The log adds no line ends of its own, so each caller brings its own \r\n and the pieces are
    // joined as they come.
    app.appendLog("a\r\n");
    app.appendLog("b\r\n");
    EXPECT_EQ(app.logText(), "a\r\nb\r\n");
    app.clearLog();
    EXPECT_EQ(app.logText(), "");
}

}  // namespace
}  // namespace vextral
