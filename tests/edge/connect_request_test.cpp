/*
 * Drives connectRequest with a faked window, settings store, companion files and console, and
 * checks what each ending leaves behind: a refusal with a tip, a failed start, or a running edge.
 * A table of ConnectCase entries covers what the form and the machine hold, mapping each either to
 * a refusal tip or to the exact command line of the edge. The Request struct covers order and
 * failure: its callbacks append to one list of steps, and its flags make a chosen step fail. Both
 * ways of testing look at the same shared results afterwards, namely the current run in the
 * AppState, the stored settings, the busy count and the start button, so a change to the request's
 * order of work shows up in several tests at once.
 */
#include "edge/connect_request.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/app_state.h"
#include "edge/edge_texts.h"
#include "main_window_port/main_window_texts.h"
#include "main_window_port/run_status_texts.h"
#include "settings/memory_settings_store.h"
#include "support/fake_held_process.h"
#include "support/fake_main_window.h"
#include "support/memory_companions.h"
#include "support/scripted_console_process.h"

namespace vextral {
namespace {

// The quotes belong to the command line. Expected lines are appended directly to this text, so
// each of them begins with its own blank.
const std::string kEdge = "\"C:\\Temp\\edge_vextral.exe\"";

// A machine with a free TAP adapter, a loaded server list and the edge written; each case says
// what the form holds and what the machine's addresses are.
struct ConnectCase {
    const char* title;
    std::string groupName;
    // With DHCP checked the address text is not used: the expected lines of such cases carry no
    // -a, and no IP is stored.
    bool dhcpChecked = true;
    std::string virtualIp = "等待分配...";
    bool forceRelayChecked = false;
    // Empty means that nothing is written to the settings, which is a different case from a stored
    // "no".
    std::optional<std::string> storedP2p{};
    std::string extraParams = "-r";
    std::string server = "sn.example.com:7777";  // the picked entry of 服务器框
    std::vector<std::string> localAddresses = {"10.1.2.3"};
    // The characters the system's code page lacks.
    std::u16string notInCodePage{};
    // Expected: the tip of a refusal, or the edge's command line.
    std::string tip{};
    // A case fills either this or the tip. A non-empty tip selects the refusal branch of the test,
    // so a case with both would never have its command line compared.
    std::string commandLine{};
    std::string edgeKey{};  // what the edge gets as N2N_KEY
    // The extra options the run keeps, when not extraParams: those the edge was started with.
    std::optional<std::string> runExtraParams{};
    // Set just where a fixed address was accepted; empty demands that no IP entry exists, so a
    // refused address must not reach the settings.
    std::optional<std::string> storedIp{};
    // The two defaults describe a form that ends in DHCP mode. A case in fixed mode has to
    // override both, unless it expects the request to switch the form back.
    bool dhcpCheckedAfter = true;
    std::string virtualIpAfter = "等待分配...";
};

// Cuts each wide character down to a char, which is right for ASCII alone. The command lines and
// keys compared through it are ASCII; a case that starts an edge with Chinese text would need a
// real conversion.
std::string narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

class ConnectChecksTest : public testing::TestWithParam<ConnectCase> {};

// Runs one table entry through the whole request. The window state that both endings share is
// checked first, then a refusal returns early, and the rest applies to a started edge.
TEST_P(ConnectChecksTest, RefusesOrStartsTheEdge) {
    const ConnectCase& c = GetParam();
    AppState app;
    // Given without the closing backslash, while the edge's working directory is expected with
    // one. Request passes the directory with the backslash, and both forms must lead to the same
    // edge path.
    app.setTempDir(L"C:\\Temp");
    app.serverList.set({c.server});
    app.selectedServer.set(c.server);
    app.extraParams.set(c.extraParams);
    FakeMainWindow window;
    window.setText(Control::组名称, c.groupName);
    window.setChecked(Control::DHCP选择框, c.dhcpChecked);
    window.setText(Control::虚拟IP, c.virtualIp);
    window.setChecked(Control::强制中转, c.forceRelayChecked);
    window.showBusy(true);  // as the request's starter does
    window.setEnabled(Control::开始按钮, false);
    MemorySettingsStore settings;
    // Writes the entry only if the case has one, so that the request also meets settings in which
    // P2P was never stored.
    if (c.storedP2p) {
        settings.writeSetting("P2P", *c.storedP2p);
    }
    MemoryCompanions companions;
    ScriptedConsoleProcess console;
    int monitorsStarted = 0;
    int watchesStarted = 0;
    // The adapter check answers false, meaning the adapter is available. The two counters start at
    // 0 and are raised before the comparison, so both starters report success while counting their
    // calls. The null function stands where Request hands over its password maker; without one,
    // the expected lines hold no --management-password.
    connectRequest(app,
                   {window, settings, companions, console, [] { return false; },
                    [&] { return c.localAddresses; },
                    [&](std::shared_ptr<const EdgeRun>) { return ++monitorsStarted > 0; },
                    [&](std::shared_ptr<const EdgeRun>) { return ++watchesStarted > 0; }, nullptr,
                    [&](std::u16string_view text) {
                        // A text passes if it holds none of the listed characters. With an empty
                        // list find_first_of finds nothing, so cases that leave the list out pass
                        // the check.
                        return text.find_first_of(c.notInCodePage) == text.npos;
                    }});

    // The busy share and the disabled button were set before the call, and the request itself must
    // undo both, whether it refuses or starts.
    EXPECT_EQ(window.busyJobs, 0) << "加载图标 ended once";
    EXPECT_TRUE(window.isEnabled(Control::开始按钮));
    EXPECT_EQ(settings.storedText("IP"), c.storedIp);
    EXPECT_EQ(window.isChecked(Control::DHCP选择框), c.dhcpCheckedAfter);
    EXPECT_EQ(window.text(Control::虚拟IP), c.virtualIpAfter);
    if (!c.tip.empty()) {
        ASSERT_EQ(window.tips.size(), 1u);
        EXPECT_EQ(window.tips[0].text, c.tip);
        EXPECT_FALSE(window.tips[0].autoHide);
        // A refusal must leave no trace: no process, no monitor or watch, no stored group name,
        // and a start button still tagged "0" for idle.
        EXPECT_TRUE(console.starts.empty());
        EXPECT_EQ(monitorsStarted, 0);
        EXPECT_EQ(watchesStarted, 0);
        EXPECT_EQ(settings.storedText("Name"), std::nullopt);
        EXPECT_EQ(window.startButtonTag(), "0");
        return;
    }
    EXPECT_TRUE(window.tips.empty());
    // An ASSERT, because the next lines index the first start and would read past an empty list.
    ASSERT_EQ(console.starts.size(), 1u);
    EXPECT_EQ(narrow(console.starts[0].commandLine), kEdge + c.commandLine);
    EXPECT_EQ(console.starts[0].workingDirectory, L"C:\\Temp\\");
    // 0 is SW_HIDE, so the edge's console window stays out of sight.
    EXPECT_EQ(console.starts[0].showWindow, 0);
    // The expected key is empty in cases without one, so this also checks that no key turns up
    // uninvited.
    EXPECT_EQ(narrow(console.starts[0].edgeKey), c.edgeKey);
    EXPECT_EQ(monitorsStarted, 1);
    // Every run's connection is watched, whatever its address mode.
    EXPECT_EQ(watchesStarted, 1);
    // The run keeps the options it was started with: its management port and password.
    ASSERT_NE(app.edgeRuns.current(), nullptr);
    // Falls back to the typed options; the case with a key names its own text, because the run
    // keeps the options with the key taken out.
    EXPECT_EQ(app.edgeRuns.current()->extraParams, c.runExtraParams.value_or(c.extraParams));
    EXPECT_EQ(settings.storedText("Name"), c.groupName);
    EXPECT_EQ(window.startButtonTag(), "1");
    EXPECT_EQ(window.text(Control::运行状态标签), texts::kStatusConnecting);
    EXPECT_EQ(window.trayImage, TrayImage::Running);
    // A start gives exactly one notice, and its text is empty.
    EXPECT_EQ(window.notices, std::vector<std::string>{""});
}

// Designated initializers must follow the order in which ConnectCase declares its fields, and a
// field left out keeps its default there. A new field with a default therefore leaves the existing
// cases valid.
std::vector<ConnectCase> connectCases() {
    const std::string refusedAddress(texts::kAddressRefused);
    const std::string notAWord(texts::kGroupNameNotAWord);
    std::vector<ConnectCase> cases;
    // The plain form of the line: server after -l, group name after -c, and the extra options
    // last.
    cases.push_back({.title = "letters digits underscore",
                     .groupName = "abc_123",
                     .commandLine = " -x 1 -l sn.example.com:7777 -c abc_123 -r"});
    // This and the next two cases share one tip: a hyphen, a blank and Chinese characters are each
    // refused, while the underscore above passes. An empty name has a tip of its own.
    cases.push_back({.title = "hyphen", .groupName = "abc-1", .tip = notAWord});
    cases.push_back({.title = "blank inside", .groupName = "abc 1", .tip = notAWord});
    cases.push_back({.title = "Chinese", .groupName = "小组", .tip = notAWord});
    cases.push_back(
        {.title = "empty name", .groupName = "", .tip = std::string(texts::kGroupNameEmpty)});
    // The fixed address need not share its first number with the machine's 10.1.2.3. It goes out
    // as -a, is stored as IP, and the form keeps it.
    cases.push_back({.title = "172 first part on a 10 machine",
                     .groupName = "g",
                     .dhcpChecked = false,
                     .virtualIp = "172.0.0.1",
                     .commandLine = " -x 1 -l sn.example.com:7777 -c g -a 172.0.0.1 -r",
                     .storedIp = "172.0.0.1",
                     .dhcpCheckedAfter = false,
                     .virtualIpAfter = "172.0.0.1"});
    cases.push_back({.title = "same /24 as an own address",
                     .groupName = "g",
                     .dhcpChecked = false,
                     .virtualIp = "192.168.1.50",
                     .localAddresses = {"10.1.2.3", "192.168.1.7"},
                     .tip = refusedAddress,
                     .dhcpCheckedAfter = false,
                     .virtualIpAfter = "192.168.1.50"});
    cases.push_back({.title = "suffix after the fourth number",
                     .groupName = "g",
                     .dhcpChecked = false,
                     .virtualIp = "10.0.0.5/24",
                     .commandLine = " -x 1 -l sn.example.com:7777 -c g -a 10.0.0.5/24 -r",
                     .storedIp = "10.0.0.5/24",
                     .dhcpCheckedAfter = false,
                     .virtualIpAfter = "10.0.0.5/24"});
    cases.push_back({.title = "three parts",
                     .groupName = "g",
                     .dhcpChecked = false,
                     .virtualIp = "192.168.1",
                     .tip = refusedAddress,
                     .dhcpCheckedAfter = false,
                     .virtualIpAfter = "192.168.1"});
    // Four numbers and no clash with a local address, yet refused: the first part is written with
    // a leading zero, whereas a first part of "10" passes in the case with the suffix.
    cases.push_back({.title = "first part 010",
                     .groupName = "g",
                     .dhcpChecked = false,
                     .virtualIp = "010.0.0.5",
                     .tip = refusedAddress,
                     .dhcpCheckedAfter = false,
                     .virtualIpAfter = "010.0.0.5"});
    // An empty address is no refusal. The edge starts without -a, no IP is stored, and the form
    // goes back to DHCP with its waiting text, as the default expectations demand.
    cases.push_back({.title = "emptied address in fixed mode",
                     .groupName = "g",
                     .dhcpChecked = false,
                     .virtualIp = "",
                     .commandLine = " -x 1 -l sn.example.com:7777 -c g -r"});
    // -S1 needs both the checked box and a stored P2P of "no". The next case checks the box alone
    // and gets no -S1.
    cases.push_back({.title = "relay only with P2P no",
                     .groupName = "g",
                     .forceRelayChecked = true,
                     .storedP2p = "no",
                     .commandLine = " -x 1 -l sn.example.com:7777 -c g -S1 -r"});
    cases.push_back({.title = "relay box without P2P stored",
                     .groupName = "g",
                     .forceRelayChecked = true,
                     .commandLine = " -x 1 -l sn.example.com:7777 -c g -r"});
    // The key letter is joined to another flag here: "-rk s3cret" has to become "-r" plus the key
    // "s3cret", without losing the r. The quoted "a b" must come through with its quotes and its
    // blank intact.
    cases.push_back({.title = "a key goes to the environment, off the command line",
                     .groupName = "g",
                     .extraParams = "-rk s3cret -m \"a b\"",
                     .commandLine = " -x 1 -l sn.example.com:7777 -c g -r -m \"a b\"",
                     .edgeKey = "s3cret",
                     .runExtraParams = "-r -m \"a b\""});
    // Without extra options the line ends at the group name, with no blank left behind.
    cases.push_back({.title = "no extra options",
                     .groupName = "g",
                     .extraParams = "",
                     .commandLine = " -x 1 -l sn.example.com:7777 -c g"});
    // A best fit would make '"' of U+FF02, closing the server's quotes: "-a static:0" would be
    // an option of its own.
    const std::string notForCodePage(texts::kNotForSystemCodePage);
    cases.push_back({.title = "a fullwidth quote in the server that the system lacks",
                     .groupName = "g",
                     .server = "x＂ -a static:0 ＂",
                     .notInCodePage = u"\uFF02",
                     .tip = notForCodePage});
    cases.push_back({.title = "Chinese in the extra options that the system lacks",
                     .groupName = "g",
                     .extraParams = "-r -d 设备",
                     .notInCodePage = u"设备",
                     .tip = notForCodePage});
    // The key never appears on the command line, yet it is checked as well: the options without it
    // are plain "-r", so this refusal can come from the key alone.
    cases.push_back({.title = "a key that the system lacks",
                     .groupName = "g",
                     .extraParams = "-r -k 密码",
                     .notInCodePage = u"密",
                     .tip = notForCodePage});
    // The check concerns the texts in use, not what the system lacks in general: neither listed
    // character occurs in them, so the edge starts.
    cases.push_back({.title = "a character the system lacks that the command line does not hold",
                     .groupName = "g",
                     .notInCodePage = u"\uFF02\u00A5",
                     .commandLine = " -x 1 -l sn.example.com:7777 -c g -r"});
    return cases;
}

// The third argument makes test names from the titles, since gtest accepts only letters, digits
// and underscores there. "same /24 as an own address" becomes "same__24_as_an_own_address". Names
// must be unique, so two titles must differ in more than their punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, ConnectChecksTest, testing::ValuesIn(connectCases()),
                         [](const testing::TestParamInfo<ConnectCase>& info) {
                             std::string name = info.param.title;
                             for (char& ch : name) {
                                 // The cast matters: isalnum is undefined for negative values,
                                 // which a plain char can have for bytes above 127.
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

// The setting up the cases share, for the tests of the order and the failures below.
struct Request {
    AppState app;
    FakeMainWindow window;
    MemorySettingsStore settings;
    MemoryCompanions companions;
    ScriptedConsoleProcess console;
    // What the adapter check answers; true makes the request refuse.
    bool tapUnavailable = false;
    // The callbacks in the order they ran. Tests compare the whole list, so a step that is
    // missing, repeated or out of place fails them.
    std::vector<std::string> steps;
    std::shared_ptr<const EdgeRun> monitored;
    // Whether a thread could be started for the monitor, resp. the connection watch.
    bool monitorStarts = true;
    bool watchStarts = true;
    // The system's code page: whether the connect has its check, whether a text survives it, and
    // the texts it was asked about.
    bool codePageChecked = true;
    bool survivesCodePage = true;
    std::vector<std::u16string> codePageTexts;
    // The files of options written (their lines), and which of them are gone; with
    // `optionsFiles` false the connect has no way to write one.
    bool optionsFiles = false;
    // False gives a writer that is called and fails, which differs from having no writer at all.
    bool optionsFileWritten = true;
    std::vector<std::string> optionsFileLines;
    // Shared with the remover inside each TemporaryFile. Members are destroyed in reverse order,
    // so this one goes before the run and the AppState, which may still hold such a file; its
    // remover then still has a list to write to.
    std::shared_ptr<std::vector<std::wstring>> removedFiles =
        std::make_shared<std::vector<std::wstring>>();

    // Sets up a connect that succeeds, so that a test changes just the one thing it is about.
    // Carried content counts as an edge already in place, and nothing is written for it.
    Request() {
        app.setTempDir(L"C:\\Temp\\");
        app.serverList.set({"sn:1"});
        app.selectedServer.set("sn:1");
        window.setText(Control::组名称, "g");
        window.setChecked(Control::DHCP选择框, true);
        companions.files[Companion::Edge].content = MemoryCompanions::Content::Carried;
    }

    // Can be called again on the same Request: state, recorded steps and started processes carry
    // over from one call to the next.
    void run() {
        connectRequest(app, {window, settings, companions, console,
                             [this] {
                                 // Records whether the flag was up at the very moment of the
                                 // check. If it was not, the odd step text breaks each comparison
                                 // that expects "tap check".
                                 steps.push_back(app.helpRunActive ? "tap check"
                                                                   : "tap check, watch not told");
                                 return tapUnavailable;
                             },
                             [] { return std::vector<std::string>(); },
                             [this](std::shared_ptr<const EdgeRun> run) {
                                 steps.push_back("monitor");
                                 monitored = std::move(run);
                                 return monitorStarts;
                             },
                             [this](std::shared_ptr<const EdgeRun>) {
                                 steps.push_back("watch");
                                 return watchStarts;
                             },
                             [this] { return nextPassword; }, codePageCheck(),
                             optionsFiles ? optionsFileWriter() : nullptr});
    }
    // Notes the lines before deciding on success, so a failed write is recorded too. Removal is
    // only noted in the shared list.
    std::function<std::shared_ptr<TemporaryFile>(std::string_view)> optionsFileWriter() {
        return [this](std::string_view lines) -> std::shared_ptr<TemporaryFile> {
            optionsFileLines.emplace_back(lines);
            if (!optionsFileWritten) {
                return nullptr;
            }
            return std::make_shared<TemporaryFile>(
                L"C:\\ProgramData\\Vextral\\bin\\run-x.conf",
                [removed = removedFiles](const std::wstring& path) { removed->push_back(path); });
        };
    }

    // Returns a null function when the connect is to have no check, which the request must treat
    // as a refusal and not as a pass.
    std::function<bool(std::u16string_view)> codePageCheck() {
        if (!codePageChecked) {
            return nullptr;
        }
        return [this](std::u16string_view text) {
            codePageTexts.emplace_back(text);
            return survivesCodePage;
        };
    }

    // Fixed, so that the expected command lines can be written out in full.
    std::string nextPassword = "Pw0fTheRun";

    std::vector<std::string> tipTexts() const {
        std::vector<std::string> texts;
        for (const auto& tip : window.tips) {
            texts.push_back(tip.text);
        }
        return texts;
    }
};

// Gives one request several faults at once; the single tip shows which check came first. The first
// request has a busy adapter, no servers and a bad name. The second keeps the last two, and its
// recorded step shows that the adapter was checked before the servers.
TEST(ConnectRequestTest, TheAdapterIsCheckedFirstThenTheServersThenTheName) {
    Request busyAdapter;
    busyAdapter.tapUnavailable = true;
    busyAdapter.app.serverList.set({});
    busyAdapter.window.setText(Control::组名称, "a-b");
    busyAdapter.run();
    EXPECT_EQ(busyAdapter.tipTexts(),
              std::vector<std::string>{std::string(texts::kTapAdapterBusy)});

    Request noServers;
    noServers.app.serverList.set({});
    noServers.window.setText(Control::组名称, "a-b");
    noServers.run();
    EXPECT_EQ(noServers.tipTexts(),
              std::vector<std::string>{std::string(texts::kServersNotLoaded)});
    EXPECT_EQ(noServers.steps, std::vector<std::string>{"tap check"});
}

// The name check comes before the write, so a refused name leaves the disk untouched even though
// the edge is missing. With a good name the missing edge is written once and then started, and a
// present one is started without a write.
TEST(ConnectRequestTest, TheEdgeIsWrittenAfterTheChecksOfTheNameAndOnlyWhenMissing) {
    Request badName;
    badName.companions.files[Companion::Edge].content = MemoryCompanions::Content::Missing;
    badName.window.setText(Control::组名称, "a-b");
    badName.run();
    EXPECT_TRUE(badName.companions.events.empty());

    Request missing;
    missing.companions.files[Companion::Edge].content = MemoryCompanions::Content::Missing;
    missing.run();
    EXPECT_EQ(missing.companions.events, std::vector<std::string>{"write edge_vextral.exe"});
    EXPECT_EQ(missing.console.starts.size(), 1u);

    Request present;
    present.run();
    EXPECT_TRUE(present.companions.events.empty());
    EXPECT_EQ(present.console.starts.size(), 1u);
}

TEST(ConnectRequestTest, AnEdgeThatCannotBeWrittenGivesTheNoticeAndNothingElse) {
    Request request;
    // The false makes the write fail. The failure is told as a notice and not as a tip, and the
    // group name stays unstored, so the edge has to be in place before the name is saved.
    request.companions.files[Companion::Edge] = {MemoryCompanions::Content::Missing, false};
    request.window.showBusy(true);
    request.window.setEnabled(Control::开始按钮, false);
    request.run();
    EXPECT_EQ(request.window.notices,
              std::vector<std::string>{std::string(texts::kEdgeLoadFailed)});
    EXPECT_TRUE(request.window.tips.empty());
    EXPECT_TRUE(request.console.starts.empty());
    EXPECT_EQ(request.settings.storedText("Name"), std::nullopt);
    EXPECT_EQ(request.window.busyJobs, 0);
    EXPECT_TRUE(request.window.isEnabled(Control::开始按钮));
}

// The started edge becomes the current run, whose own output its monitor reads; while the
// adapter check's help run lives, the watch is told to adopt no edge, and told no more after.
TEST(ConnectRequestTest, TheStartedEdgeBecomesTheCurrentRunThatItsMonitorReads) {
    for (const bool tapUnavailable : {false, true}) {
        SCOPED_TRACE(tapUnavailable ? "refused" : "started");
        Request request;
        request.tapUnavailable = tapUnavailable;
        request.run();
        EXPECT_FALSE(request.app.helpRunActive.load());
        if (tapUnavailable) {
            EXPECT_EQ(request.steps, std::vector<std::string>{"tap check"});
            EXPECT_EQ(request.app.edgeRuns.current(), nullptr);
            // A refused connect never shows the running look.
            EXPECT_EQ(request.window.startButtonTag(), "0");
            continue;
        }
        EXPECT_EQ(request.steps, (std::vector<std::string>{"tap check", "monitor", "watch"}));
        ASSERT_NE(request.monitored, nullptr);
        EXPECT_EQ(request.app.edgeRuns.current(), request.monitored);
        // The monitor must read from the very process that was just started, so the output is
        // compared by identity, and the held process by its id.
        EXPECT_EQ(request.monitored->output, request.console.currentChild());
        EXPECT_EQ(request.monitored->process->processId(), request.console.processId());
    }
}

TEST(ConnectRequestTest, AnEdgeThatDoesNotStartShowsTheFailureAndBeginsNoRun) {
    Request request;
    request.console.startSucceeds = false;
    request.window.setStartButtonLook(true);  // an edge of an earlier start was adopted
    // Gives the log something to lose: the request empties it although the start then fails.
    request.app.appendLog("old line\r\n");
    request.run();
    EXPECT_EQ(request.steps, std::vector<std::string>{"tap check"});
    EXPECT_EQ(request.app.edgeRuns.current(), nullptr);
    EXPECT_EQ(request.window.startButtonTag(), "0");
    EXPECT_EQ(request.window.text(Control::运行状态标签), texts::kStatusStartFailed);
    EXPECT_EQ(request.app.logText(), "");
    EXPECT_EQ(request.window.trayImage, TrayImage::Idle);
    // Stored before the start, so kept when it fails.
    EXPECT_EQ(request.settings.storedText("Name"), "g");
}

// Unread, the edge would block on its full output pipe; unwatched, an unregistered edge would
// show " 正在连接……" for good. Either thread failing to start ends the run with its edge.
TEST(ConnectRequestTest, AMonitorOrWatchThatCannotStartEndsTheRun) {
    struct Case {
        const char* title;
        bool monitorStarts;
        bool watchStarts;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"no thread for the monitor", false, true, {"tap check", "monitor"}},
        {"no thread for the connection watch", true, false, {"tap check", "monitor", "watch"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Request request;
        request.monitorStarts = c.monitorStarts;
        request.watchStarts = c.watchStarts;
        request.window.showBusy(true);
        request.window.setEnabled(Control::开始按钮, false);
        request.run();
        EXPECT_EQ(request.steps, c.steps);
        const auto edge = request.console.scriptedChild();
        ASSERT_NE(edge, nullptr);
        EXPECT_FALSE(edge->isRunning());
        EXPECT_EQ(edge->terminations, 1);
        EXPECT_EQ(request.app.edgeRuns.current(), nullptr);
        EXPECT_EQ(request.window.text(Control::运行状态标签), texts::kStatusStartFailed);
        EXPECT_EQ(request.window.startButtonTag(), "0");
        EXPECT_EQ(request.window.trayImage, TrayImage::Idle);
        EXPECT_EQ(request.window.busyJobs, 0);
        EXPECT_TRUE(request.window.isEnabled(Control::开始按钮));
    }
}

// Each run's edge gets a management password of the run's own, on its command line before the
// extra options and kept in the settings for a later launcher; extra options that name their
// own keep it.
TEST(ConnectRequestTest, TheRunGetsAManagementPasswordOfItsOwnUnlessTheOptionsNameOne) {
    const struct {
        const char* extraParams;
        std::string commandLine;
        std::string runPassword;
        std::optional<std::string> stored;
    } cases[] = {
        {"-r", " -x 1 -l sn:1 -c g --management-password Pw0fTheRun -r", "Pw0fTheRun",
         "Pw0fTheRun"},
        {"-r --management-password mine", " -x 1 -l sn:1 -c g -r --management-password mine", "",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extraParams);
        Request request;
        request.app.extraParams.set(c.extraParams);
        request.run();
        ASSERT_EQ(request.console.starts.size(), 1u);
        EXPECT_EQ(narrow(request.console.starts[0].commandLine), kEdge + c.commandLine);
        ASSERT_NE(request.monitored, nullptr);
        EXPECT_EQ(request.monitored->managementPassword, c.runPassword);
        EXPECT_EQ(request.settings.storedText("ManagementPassword"), c.stored);
    }
}

// The run's password goes to the edge in a file of options, the first argument, and never on its
// command line; the run holds the file until it lets go of it. Where no file can be written, the
// password goes on the command line as before.
TEST(ConnectRequestTest, TheRunsPasswordGoesInAFileOfOptions) {
    Request request;
    request.optionsFiles = true;
    request.app.extraParams.set("-r");
    request.run();
    ASSERT_EQ(request.console.starts.size(), 1u);
    // The file's path stands before all other arguments, and the password appears nowhere on the
    // line.
    EXPECT_EQ(narrow(request.console.starts[0].commandLine),
              kEdge + " C:\\ProgramData\\Vextral\\bin\\run-x.conf -x 1 -l sn:1 -c g -r");
    // One option per line in the form name=value, closed by a line feed.
    EXPECT_EQ(request.optionsFileLines,
              std::vector<std::string>{"--management-password=Pw0fTheRun\n"});
    ASSERT_NE(request.monitored, nullptr);
    EXPECT_EQ(request.monitored->managementPassword, "Pw0fTheRun");
    ASSERT_NE(request.monitored->optionsFile, nullptr);
    // The file must outlast the start, for as long as the run holds it. Removing it twice
    // afterwards has to delete the path just once.
    EXPECT_TRUE(request.removedFiles->empty());
    request.monitored->optionsFile->removeNow();
    request.monitored->optionsFile->removeNow();
    EXPECT_EQ(*request.removedFiles,
              std::vector<std::wstring>{L"C:\\ProgramData\\Vextral\\bin\\run-x.conf"});

    // A writer that fails does not stop the connect; the password moves to the command line
    // instead.
    Request unwritten;
    unwritten.optionsFiles = true;
    unwritten.optionsFileWritten = false;
    unwritten.run();
    ASSERT_EQ(unwritten.console.starts.size(), 1u);
    EXPECT_EQ(narrow(unwritten.console.starts[0].commandLine),
              kEdge + " -x 1 -l sn:1 -c g --management-password Pw0fTheRun");

    // Options that name their own password get no file.
    Request own;
    own.optionsFiles = true;
    own.app.extraParams.set("--management-password mine");
    own.run();
    EXPECT_TRUE(own.optionsFileLines.empty());
}

// The auto connect and a click, or two clicks: the connect that comes second finds the first
// one's run current, and starts no second edge over it.
TEST(ConnectRequestTest, AConnectWhileARunIsCurrentStartsNothing) {
    Request request;
    request.app.appendLog("the run's line\r\n");
    const auto running = std::make_shared<FakeHeldProcess>(4711);
    const auto current = request.app.edgeRuns.begin(running, nullptr, "-r");
    request.window.showBusy(true);
    request.window.setEnabled(Control::开始按钮, false);
    request.run();
    EXPECT_TRUE(request.steps.empty());
    EXPECT_TRUE(request.console.starts.empty());
    EXPECT_EQ(request.app.edgeRuns.current(), current);
    EXPECT_EQ(request.app.logText(), "the run's line\r\n");
    EXPECT_EQ(request.window.busyJobs, 0);
    EXPECT_TRUE(request.window.isEnabled(Control::开始按钮));

    // Once that edge has ended, a connect begins a run, and a run log, of its own.
    running->running = false;
    request.run();
    ASSERT_EQ(request.console.starts.size(), 1u);
    EXPECT_NE(request.app.edgeRuns.current(), current);
    EXPECT_EQ(request.app.logText(), "");
}

// The console already describes the start of the --help run below. A request that asked it about
// the edge without starting one would mistake that run for its own.
TEST(ConnectRequestTest, AnEdgeFileThatCannotBePutInPlaceIsNotTakenForAStartedEdge) {
    Request request;
    // The adapter check's run of the edge is what the console runner describes.
    request.console.start(L"\"C:\\Temp\\edge_vextral.exe\" --help", L"C:\\Temp\\", 0);
    // Other bytes lie in the edge's place and cannot be replaced. Unlike a missing edge that
    // cannot be written, this ends with the failed-start status.
    request.companions.files[Companion::Edge] = {MemoryCompanions::Content::OtherBytes, false};
    request.run();
    // Still 1, which is the --help start made above; the request added none.
    EXPECT_EQ(request.console.starts.size(), 1u);
    EXPECT_EQ(request.window.startButtonTag(), "0");
    EXPECT_EQ(request.window.text(Control::运行状态标签), texts::kStatusStartFailed);
}

// The check sees the whole command line the edge would be started with, its path too. A line that
// does not survive, or a connect without the check, starts no edge, stores neither the group name
// nor the run's password, and ends as every refusal does.
TEST(ConnectRequestTest, TheEdgesWholeCommandLineMustSurviveTheSystemCodePage) {
    Request started;
    started.run();
    ASSERT_EQ(started.console.starts.size(), 1u);
    const std::wstring& line = started.console.starts[0].commandLine;
    // Exactly one text is asked about, equal to the whole line that was started, so a check of
    // separate parts would fail here. The copy between the string types goes unit by unit.
    EXPECT_EQ(started.codePageTexts,
              std::vector<std::u16string>{std::u16string(line.begin(), line.end())});
    EXPECT_EQ(narrow(line), kEdge + " -x 1 -l sn:1 -c g --management-password Pw0fTheRun");

    // In the second case the survival flag stays true, so the refusal there can come only from the
    // absent check.
    const struct {
        const char* title;
        bool checked;
        bool survives;
    } cases[] = {{"does not survive", true, false}, {"no check", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Request request;
        request.codePageChecked = c.checked;
        request.survivesCodePage = c.survives;
        request.window.showBusy(true);
        request.window.setEnabled(Control::开始按钮, false);
        // Remembered because a refusal must leave the status label as it was, unlike a failed
        // start, which changes it.
        const std::string status = request.window.text(Control::运行状态标签);
        request.run();
        EXPECT_TRUE(request.console.starts.empty());
        EXPECT_EQ(request.tipTexts(),
                  std::vector<std::string>{std::string(texts::kNotForSystemCodePage)});
        EXPECT_EQ(request.app.edgeRuns.current(), nullptr);
        EXPECT_EQ(request.settings.storedText("Name"), std::nullopt);
        EXPECT_EQ(request.settings.storedText("ManagementPassword"), std::nullopt);
        EXPECT_EQ(request.window.busyJobs, 0);
        EXPECT_TRUE(request.window.isEnabled(Control::开始按钮));
        EXPECT_EQ(request.window.startButtonTag(), "0");
        EXPECT_EQ(request.window.text(Control::运行状态标签), status);
    }
}

TEST(ConnectRequestTest, TheJobLockIsHeldForTheWholeRequest) {
    Request request;
    bool lockedDuringCheck = false;
    // Just the adapter check matters here, so no monitor starter is handed over.
    connectRequest(request.app,
                   {request.window, request.settings, request.companions, request.console,
                    [&] {
                        // The attempt needs a second thread: a thread that already holds a
                        // standard mutex must not call try_lock on it again.
                        std::thread other([&] {
                            lockedDuringCheck = !request.app.jobLock.try_lock();
                            // If the attempt succeeds, the lock has to be given back at once.
                            // Otherwise it would stay held by a thread that has ended, and the
                            // later check would fail for the wrong reason.
                            if (!lockedDuringCheck) {
                                request.app.jobLock.unlock();
                            }
                        });
                        other.join();
                        return false;
                    },
                    [] { return std::vector<std::string>(); }, nullptr});
    EXPECT_TRUE(lockedDuringCheck);
    // Once the request has returned, the lock must be free again, whatever way the request ended.
    EXPECT_TRUE(request.app.jobLock.try_lock());
    request.app.jobLock.unlock();
}

}  // namespace
}  // namespace vextral
