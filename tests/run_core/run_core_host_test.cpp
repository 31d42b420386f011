/*
 * Follows messages through RunCoreHost for callers with different rights and checks whether each
 * is answered, refused, turned into a job or makes the host drop the sender. The fixture joins the
 * host to a real view and connect request, with settings, console process and peer rows faked, so
 * an order can be traced from its encoded form to the edge's command line. Results come back two
 * ways: replies in the returned answer are for the asking window, while states and refusals told
 * through the view are what all windows would hear. The closing tests check the address and server
 * syntax directly.
 */
#include "run_core/run_core_host.h"
#include "run_core/core_peer_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_state.h"
#include "edge/connect_request.h"
#include "edge/edge_texts.h"
#include "main_window_port/run_status_texts.h"
#include "run_core/core_window_view.h"
#include "settings/memory_settings_store.h"
#include "support/memory_companions.h"
#include "support/scripted_console_process.h"

namespace vextral {
namespace {

// Administrators is listed here with its two flags the other way round from the elevated caller's,
// the shape of a Windows token filtered by UAC. The tests let this caller connect, stop and change
// window settings, but not change the extra options.
const CallerIdentity kFilteredAdministrator{
    {{kAdministratorsSid, false, true}, {kInteractiveSid, true, false}}, {}, false};
const CallerIdentity kElevatedAdministrator{
    {{kAdministratorsSid, true, false}, {kInteractiveSid, true, false}}, {}, true};
const CallerIdentity kPlainUser{{{kInteractiveSid, true, false}}, {}, false};
// Holds the same Administrators entry and final flag as the elevated caller, but with the network
// logon group in place of the interactive one. Being dropped therefore cannot come from a lack of
// administrator rights.
const CallerIdentity kNetworkCaller{
    {{kAdministratorsSid, true, false}, {kNetworkLogonSid, true, false}}, {}, true};

// The core as the service holds it: the real connect request behind the view, with the machine
// faked; what the view tells is what every window would hear.
struct CoreUnderTest {
    // Members are built from top to bottom, so the app, view and stores exist before the host that
    // is handed them, and they outlive it on destruction. The lambdas hold this, so a copied
    // fixture would still report into the original.
    AppState app;
    std::vector<RunCoreState> statesHeard;
    std::vector<std::string> refusalsHeard;
    CoreWindowView view{{[this](const RunCoreState& state) { statesHeard.push_back(state); },
                         [this](std::string_view text) { refusalsHeard.emplace_back(text); },
                         nullptr}};
    MemorySettingsStore settings;
    MemoryCompanions companions;
    ScriptedConsoleProcess console;
    int stopsStarted = 0;
    std::vector<std::string> restartOptions;
    // Left at its default it counts as stored; a test assigns a failure before sending the order.
    WriteResult optionsWrite;
    // The jobs run inside handle on the calling thread, so a test can look at console.starts or
    // the counters as soon as handle returns. The setting jobs use the same store as the connect,
    // which lets a test see what a connect saved.
    RunCoreHost host{
        app, view,
        RunCoreJobs{[this] { runConnect(); }, [this] { ++stopsStarted; },
                    [this](std::string options) {
                        restartOptions.push_back(std::move(options));
                        return optionsWrite;
                    },
                    [] {
                        EdgeRowsAnswer answer{true, std::vector<JsonDocument>(1)};
                        answer.rows->at(0).parse(R"({"desc":"pc1","mode":"p2p"})");
                        return answer;
                    },
                    [this](std::string_view name) { return settings.readSetting(name, ""); },
                    [this](std::string_view name, std::string_view value) {
                        return settings.writeSetting(name, value);
                    }}};

    CoreUnderTest() { app.setTempDir(L"C:\\ProgramData\\Vextral"); }

    // As the service's jobs do: busy from the start, ended by the connect.
    void runConnect() {
        // Set before the request so that the first state heard is busy. The connect must clear it
        // when it refuses as well as when it starts, because the host starts no stop while the
        // view is busy.
        view.showBusy(true);
        connectRequest(app, {view, settings, companions, console, [] { return false; },
                             [] { return std::vector<std::string>{"192.168.1.20"}; },
                             [](std::shared_ptr<const EdgeRun>) { return true; },
                             [](std::shared_ptr<const EdgeRun>) { return true; },
                             [] { return std::string("runpassword"); },
                             [](std::u16string_view) { return true; }});
    }

    // Narrows each wide character by itself, which keeps only ASCII text intact. Reads the first
    // start, and at(0) throws if there was none.
    std::string commandLine() const {
        const std::wstring& line = console.starts.at(0).commandLine;
        return std::string(line.begin(), line.end());
    }
};

TEST(RunCoreHost, AConnectOrderStartsTheEdgeAndEveryStepReachesTheWindows) {
    CoreUnderTest core;
    const RunCoreAnswer answer = core.host.handle(
        kFilteredAdministrator,
        encodeConnectOrder({"sn.example.com:7777", "office", false, "10.9.8.7", true}));
    EXPECT_FALSE(answer.dropSender);

    // An ASSERT, because commandLine below needs a first start to read.
    ASSERT_EQ(core.console.starts.size(), 1u);
    // The leading space in the searched text makes sure the option begins a new word on the
    // command line.
    EXPECT_NE(core.commandLine().find(" -l sn.example.com:7777"), std::string::npos);
    EXPECT_NE(core.commandLine().find(" -c office"), std::string::npos);
    EXPECT_NE(core.commandLine().find(" -a 10.9.8.7"), std::string::npos);
    const RunCoreState state = core.view.state();
    EXPECT_TRUE(state.running);
    EXPECT_FALSE(state.busy) << "the connect ended its busy mark";
    EXPECT_EQ(state.status, texts::kStatusConnecting);
    EXPECT_EQ(state.virtualAddress, "10.9.8.7");
    // Guards front and back below. The last state heard must equal the view's own, so a window
    // that only listens ends up with the current state.
    ASSERT_FALSE(core.statesHeard.empty());
    EXPECT_TRUE(core.statesHeard.front().busy) << "windows hear the work begin";
    EXPECT_EQ(core.statesHeard.back(), state);
    // A connect that starts the edge also saves its fixed address; a refused address is not saved,
    // as a later test checks.
    EXPECT_EQ(core.settings.storedText("IP"), "10.9.8.7");

    // A second connect while the run is on starts nothing; the window hears the state.
    const RunCoreAnswer again =
        core.host.handle(kFilteredAdministrator,
                         encodeConnectOrder({"sn.example.com:7777", "office", true, "", false}));
    EXPECT_EQ(core.console.starts.size(), 1u);
    ASSERT_EQ(again.replies.size(), 1u);
    EXPECT_EQ(decodeRunCoreState(again.replies[0].payload), state);

    // A plain user may look but not stop.
    const RunCoreAnswer refused = core.host.handle(kPlainUser, {CoreMessageType::Stop, ""});
    // A caller without the right gets a Refusal reply and is not dropped. The stop job here only
    // counts, so the counter going from 0 to 1 shows which of the two orders got through.
    ASSERT_EQ(refused.replies.size(), 1u);
    EXPECT_EQ(refused.replies[0].type, CoreMessageType::Refusal);
    EXPECT_EQ(core.stopsStarted, 0);
    core.host.handle(kFilteredAdministrator, {CoreMessageType::Stop, ""});
    EXPECT_EQ(core.stopsStarted, 1);
}

TEST(RunCoreHost, TheConnectsOwnChecksRefuseAsTheyRefuseAForm) {
    CoreUnderTest core;
    // The empty group name is turned down by the connect, not by the host, so the text is looked
    // for among the refusals told through the view and not in the returned replies.
    core.host.handle(kFilteredAdministrator,
                     encodeConnectOrder({"sn.example.com:7777", "", true, "", false}));
    EXPECT_TRUE(core.console.starts.empty());
    ASSERT_EQ(core.refusalsHeard.size(), 1u);
    EXPECT_EQ(core.refusalsHeard[0], texts::kGroupNameEmpty);
    EXPECT_FALSE(core.view.state().running);
    EXPECT_FALSE(core.view.state().busy);

    // An address in the machine's own network.
    core.host.handle(kFilteredAdministrator, encodeConnectOrder({"sn.example.com:7777", "office",
                                                                 false, "192.168.1.9", false}));
    EXPECT_TRUE(core.console.starts.empty());
    EXPECT_EQ(core.refusalsHeard.size(), 2u);
}

TEST(RunCoreHost, WhoMayAskWhat) {
    CoreUnderTest core;
    const ConnectOrder order{"sn.example.com:7777", "office", true, "", false};

    const RunCoreAnswer userConnect = core.host.handle(kPlainUser, encodeConnectOrder(order));
    ASSERT_EQ(userConnect.replies.size(), 1u);
    EXPECT_EQ(userConnect.replies[0].type, CoreMessageType::Refusal);
    EXPECT_EQ(decodeText(userConnect.replies[0].payload), kCoreRefusedText);
    EXPECT_TRUE(core.console.starts.empty());

    // The right to connect does not include the right to change the extra options: these need an
    // elevated caller, and for anyone less the job must not be called at all.
    const RunCoreAnswer filteredOptions =
        core.host.handle(kFilteredAdministrator, encodeRestartOrder("-k secret"));
    ASSERT_EQ(filteredOptions.replies.size(), 1u);
    EXPECT_EQ(filteredOptions.replies[0].type, CoreMessageType::Refusal);
    EXPECT_TRUE(core.restartOptions.empty());
    const RunCoreAnswer elevatedOptions =
        core.host.handle(kElevatedAdministrator, encodeRestartOrder("-k secret"));
    // The text reaches the job unchanged, and the job's result becomes the SettingWritten reply
    // checked below.
    EXPECT_EQ(core.restartOptions, std::vector<std::string>{"-k secret"});
    ASSERT_EQ(elevatedOptions.replies.size(), 1u);
    EXPECT_EQ(elevatedOptions.replies[0].type, CoreMessageType::SettingWritten);
    EXPECT_TRUE(decodeSettingReply(elevatedOptions.replies[0].payload)->stored);

    // Someone logged on over the network gets nothing at all, not even the state.
    EXPECT_TRUE(core.host.handle(kNetworkCaller, encodeHello()).dropSender);

    // A filtered administrator sees the state and the run log.
    core.app.appendLog("[2026-12-18 10:00:00] hello\r\n");
    // A hello is answered with the state first and the log second. A plain user gets only the
    // first of the two.
    const RunCoreAnswer hello = core.host.handle(kFilteredAdministrator, encodeHello());
    ASSERT_EQ(hello.replies.size(), 2u);
    EXPECT_EQ(decodeRunCoreState(hello.replies[0].payload)->status, texts::kStatusIdle);
    EXPECT_EQ(decodeRunLogChange(hello.replies[1].payload)->text,
              "[2026-12-18 10:00:00] hello\r\n");
}

TEST(RunCoreHost, NewExtraOptionsAreOneLineAndAFailedWriteIsSaid) {
    CoreUnderTest core;
    // A break in the middle, one at the end and a lone carriage return. The text is refused, not
    // trimmed: "-r\n" fails although cutting its end would leave one good line.
    for (const char* options : {"-r\r\n-k secret", "-r\n", "\r"}) {
        const RunCoreAnswer answer =
            core.host.handle(kElevatedAdministrator, encodeRestartOrder(options));
        ASSERT_EQ(answer.replies.size(), 1u);
        EXPECT_EQ(answer.replies[0].type, CoreMessageType::Refusal);
        EXPECT_EQ(decodeText(answer.replies[0].payload), texts::kExtraParamsOneLine);
    }
    EXPECT_TRUE(core.restartOptions.empty());

    // A failed write is answered with a setting reply that names Param, has stored false and
    // carries the job's reason, so the window can say what went wrong.
    core.optionsWrite = WriteResult::failed("拒绝访问。");
    const RunCoreAnswer failed = core.host.handle(kElevatedAdministrator, encodeRestartOrder("-v"));
    ASSERT_EQ(failed.replies.size(), 1u);
    const std::optional<SettingReply> reply = decodeSettingReply(failed.replies[0].payload);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->name, "Param");
    EXPECT_FALSE(reply->stored);
    EXPECT_EQ(reply->text, "拒绝访问。");
}

TEST(RunCoreHost, WhatNoWindowOfOursSendsDropsTheSender) {
    CoreUnderTest core;
    // All are sent as the elevated caller, so missing rights cannot explain the drop. The first
    // case cuts one byte from the front of the hello's payload and adds one at the end: the length
    // stays the same and only the content is wrong.
    const struct {
        const char* what;
        CoreMessage message;
    } cases[] = {
        {"another protocol version",
         {CoreMessageType::Hello, encodeHello().payload.substr(1) + "x"}},
        {"a connect cut short", {CoreMessageType::Connect, "abc"}},
        {"a stop with a payload", {CoreMessageType::Stop, "x"}},
        {"a kind the core sends", encodeRunCoreState({})},
        {"a refusal", encodeText(CoreMessageType::Refusal, "x")},
    };
    for (const auto& each : cases) {
        EXPECT_TRUE(core.host.handle(kElevatedAdministrator, each.message).dropSender) << each.what;
    }
    EXPECT_TRUE(core.console.starts.empty());
}

TEST(RunCoreHost, AServerThatIsNoHostAndPortIsRefusedWithATip) {
    CoreUnderTest core;
    // These orders decode properly, so the sender is kept and told why, unlike the malformed
    // messages above. The server goes onto the command line after -l, where a space or a quote
    // could begin another option. An empty server has its own text; the other three share one.
    const struct {
        const char* server;
        std::string tip;
    } cases[] = {
        {"", std::string(texts::kServersNotLoaded)},
        {"sn.example.com:7777 -k x", kServerRefusedText},
        {"sn\".example.com:7777", kServerRefusedText},
        {"sn.example.com", kServerRefusedText},
    };
    for (const auto& each : cases) {
        const RunCoreAnswer answer = core.host.handle(
            kElevatedAdministrator, encodeConnectOrder({each.server, "office", true, "", false}));
        EXPECT_FALSE(answer.dropSender) << each.server;
        ASSERT_EQ(answer.replies.size(), 1u) << each.server;
        EXPECT_EQ(decodeText(answer.replies[0].payload), each.tip) << each.server;
    }
    EXPECT_TRUE(core.console.starts.empty());
}

TEST(RunCoreHost, TheWindowReadsAndWritesOnlyItsOwnSettings) {
    CoreUnderTest core;
    core.settings.writeSetting("Name", "office");
    core.settings.writeSetting("Param", "-k secret");
    core.settings.writeSetting("ManagementPassword", "runpassword");
    // Records a missing reply as a failure and returns an empty one, so the lambda never indexes
    // an empty list.
    const auto read = [&](const CallerIdentity& caller, const char* name) {
        const RunCoreAnswer answer = core.host.handle(caller, encodeReadSetting(name));
        EXPECT_EQ(answer.replies.size(), 1u);
        return answer.replies.empty() ? SettingReply{}
                                      : decodeSettingReply(answer.replies[0].payload).value();
    };
    EXPECT_EQ(read(kPlainUser, "Name").text, "office");
    // Nothing was stored under this name, so this is how a missing setting reads. Param and
    // ManagementPassword must read just the same although both hold a value here.
    EXPECT_EQ(read(kPlainUser, "ServerCustom").text, "");
    // What may hold the VPN key or opens the edge's port reads as missing, for anyone.
    EXPECT_EQ(read(kElevatedAdministrator, "Param").text, "");
    EXPECT_EQ(read(kElevatedAdministrator, "ManagementPassword").text, "");

    // ASSERT macros work only in functions that return void, so this lambda reports with
    // ADD_FAILURE and returns an empty reply.
    const auto write = [&](const CallerIdentity& caller, const char* name, const char* value) {
        const RunCoreAnswer answer = core.host.handle(caller, encodeWriteSetting({name, value}));
        if (answer.replies.size() != 1 ||
            answer.replies[0].type != CoreMessageType::SettingWritten) {
            ADD_FAILURE() << "no answer to the write of " << name;
            return SettingReply{};
        }
        return decodeSettingReply(answer.replies[0].payload).value();
    };
    EXPECT_TRUE(write(kFilteredAdministrator, "P2P", "no").stored);
    EXPECT_EQ(core.settings.storedText("P2P"), "no");
    // A refused write still comes back as SettingWritten, with stored false and the reason as
    // text; it is not a Refusal message.
    const SettingReply plainUser = write(kPlainUser, "P2P", "yes");
    EXPECT_FALSE(plainUser.stored);
    EXPECT_EQ(plainUser.text, kCoreRefusedText);
    EXPECT_EQ(core.settings.storedText("P2P"), "no");
    // A write with a value is turned down for these names even when the caller is elevated. An
    // empty value is a delete and follows the rules in the table below.
    for (const char* coreOwn : {"Param", "ManagementPassword", "Name", "IP", "Other"}) {
        EXPECT_FALSE(write(kElevatedAdministrator, coreOwn, "x").stored) << coreOwn;
    }
    EXPECT_EQ(core.settings.storedText("Param"), "-k secret");
    EXPECT_EQ(core.settings.storedText("Name"), "office");

    // The reset deletes what a connect stored; the extra options only for an elevated caller.
    const struct {
        const CallerIdentity& caller;
        const char* name;
        bool deleted;
    } resets[] = {
        {kFilteredAdministrator, "Name", true},
        {kFilteredAdministrator, "IP", true},
        {kFilteredAdministrator, "ServerFree", true},
        {kFilteredAdministrator, "Param", false},
        {kFilteredAdministrator, "ManagementPassword", false},
        {kPlainUser, "Name", false},
        {kElevatedAdministrator, "Param", true},
        {kElevatedAdministrator, "ManagementPassword", false},
    };
    for (const auto& reset : resets) {
        // The value is put back for every row because an earlier row may have deleted it. Name is
        // deleted in the first row and tried again by the plain user in the sixth, where "kept"
        // must survive.
        core.settings.writeSetting(reset.name, "kept");
        EXPECT_EQ(write(reset.caller, reset.name, "").stored, reset.deleted) << reset.name;
        // A delete arrives at the store as a write of "", so the check expects empty text and not
        // nullopt.
        EXPECT_EQ(core.settings.storedText(reset.name), reset.deleted ? "" : "kept") << reset.name;
    }
}

TEST(RunCoreHost, AFixedAddressThatIsMoreThanAnAddressNeverReachesTheEdge) {
    CoreUnderTest core;
    // Covers options or a quote after the address, a stray letter, three and five numbers, 256
    // above the limit of 255, prefix 33 above 32, a slash with no length, surplus zeros and a plus
    // sign.
    for (const char* address :
         {"10.0.0.1 -A1 -r", "10.0.0.1\" -E", "10.0.0.1x", "10.0.0", "10.0.0.1.5", "10.0.0.256",
          "10.0.0.1/33", "10.0.0.1/", "010.0.0.0001", "10.0.0.+1"}) {
        const RunCoreAnswer answer = core.host.handle(
            kFilteredAdministrator,
            encodeConnectOrder({"sn.example.com:7777", "office", false, address, false}));
        // The refusal is in the returned replies, so the host stops the order before the connect
        // job; that is also why no IP is stored afterwards.
        ASSERT_EQ(answer.replies.size(), 1u) << address;
        EXPECT_EQ(decodeText(answer.replies[0].payload), texts::kAddressRefused) << address;
    }
    EXPECT_TRUE(core.console.starts.empty());
    EXPECT_EQ(core.settings.storedText("IP"), std::nullopt);

    core.host.handle(kFilteredAdministrator, encodeConnectOrder({"sn.example.com:7777", "office",
                                                                 false, "10.0.0.9/24", false}));
    // Exactly one start after ten refused orders and a good one; the prefix length is passed on as
    // written.
    ASSERT_EQ(core.console.starts.size(), 1u);
    EXPECT_NE(core.commandLine().find(" -a 10.0.0.9/24"), std::string::npos) << core.commandLine();
}

TEST(RunCoreHost, OneStopAtATimeAndTheRunsLogAndPeersOnlyForThoseWhoMayRunIt) {
    CoreUnderTest core;
    core.host.handle(kFilteredAdministrator,
                     encodeConnectOrder({"sn.example.com:7777", "office", true, "", false}));
    ASSERT_TRUE(core.view.state().running);
    // The fixture's stop job never marks the view busy, so the test does it by hand. While the
    // mark is set a stop is ignored; once it is cleared the same message starts the job.
    core.view.showBusy(true);  // a stop under way
    core.host.handle(kFilteredAdministrator, {CoreMessageType::Stop, ""});
    EXPECT_EQ(core.stopsStarted, 0);
    core.view.showBusy(false);
    core.host.handle(kFilteredAdministrator, {CoreMessageType::Stop, ""});
    EXPECT_EQ(core.stopsStarted, 1);

    // The line shows the group name after -c. None of the plain user's requests below may bring it
    // or the peer rows back.
    core.app.appendLog("[2026-12-18 10:00:00] started with -c office\r\n");
    const RunCoreAnswer userHello = core.host.handle(kPlainUser, encodeHello());
    ASSERT_EQ(userHello.replies.size(), 1u) << "a plain user gets the state, not the log";
    EXPECT_EQ(userHello.replies[0].type, CoreMessageType::State);
    EXPECT_EQ(core.host.handle(kPlainUser, encodeLogSince({})).replies.at(0).type,
              CoreMessageType::Refusal);
    EXPECT_EQ(core.host.handle(kPlainUser, {CoreMessageType::PeerRows, ""}).replies.at(0).type,
              CoreMessageType::Refusal);
    const std::optional<EdgeRowsAnswer> rows = decodePeerRowsReply(
        core.host.handle(kFilteredAdministrator, {CoreMessageType::PeerRows, ""})
            .replies.at(0)
            .payload);
    // Two things can be absent: the decoded answer, and the rows inside it. Both are checked
    // before the rows are read.
    ASSERT_TRUE(rows && rows->rows);
    ASSERT_EQ(rows->rows->size(), 1u);
    EXPECT_EQ(rows->rows->at(0).getText("desc"), "pc1");
}

TEST(StrictAddress, FourDottedNumbersAndAnOptionalPrefixLength) {
    // Includes the edges that must pass: 0 and 255 as numbers and 0 as the prefix length.
    for (const char* good :
         {"10.0.0.1", "192.168.255.255", "0.0.0.0", "172.16.1.2/12", "10.1.2.3/0"}) {
        EXPECT_TRUE(isStrictAddress(good)) << good;
    }
    // Nothing is trimmed, so a single space before or after the address is enough to fail, as is
    // an empty part between two dots.
    for (const char* bad : {"", "10.0.0.1 ", " 10.0.0.1", "10.0.0.1/24 -r", "1.2.3.4.5", "a.b.c.d",
                            "10..0.1", "10.0.0.1/100"}) {
        EXPECT_FALSE(isStrictAddress(bad)) << bad;
    }
}

TEST(ServerEntry, HostAndPortAsTheListHoldsThem) {
    // Ports 1 and 65535 pass while 0 and 65536 fail. 07777 fails although its value is in range,
    // so a leading zero is not accepted. The host part may hold letters, digits, dots, underscores
    // and hyphens, but not be empty or contain a space, a quote or the non-ASCII name tried here.
    const struct {
        const char* entry;
        bool valid;
    } cases[] = {
        {"sn.example.com:7777", true},
        {"127.0.0.1:10086", true},
        {"a_b-c:1", true},
        {"h:65535", true},
        {"h:65536", false},
        {"h:0", false},
        {"h:07777", false},
        {":7777", false},
        {"h:", false},
        {"h:77a", false},
        {"h 1:7777", false},
        {"h\"x:7777", false},
        {"", false},
        {"h:+1", false},
        {"主机:7777", false},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(isServerEntry(each.entry), each.valid) << each.entry;
    }
}

}  // namespace
}  // namespace vextral
