// The edge's management port, end to end under Wine (part of e2e_connect_tests, run as a ctest
// entry of its own): the peers of a server that is not the maker's come from the running edge,
// a stop ends the edge gracefully on its port and falls back to the signal and the kill when the
// port does not take it, every request carries the run's own password, an edge that never hears
// from its supernode shows the failure after about 15 seconds, and one that loses its supernode
// and finds it again shows the success again.
#include "e2e/edge_run_fixture_win.h"
#include "e2e/list_view_driver_win.h"
#include "support/datagram_win.h"
#include "support/loopback_udp_win.h"

#include <cstdio>
#include <fstream>

namespace vextral {
namespace {

using namespace edge_e2e;

constexpr char kRefusalTip[] = "该功能暂时仅支持软件内置服务器及部分付费服务器";
// The other edges the fake edge knows: one reached directly, whose virtual address answers the
// latency probe, and one through the supernode.
constexpr char kPeers[] =
    "p2p 127.0.0.1/8 02:00:00:00:00:01 127.0.0.1:7001 near-pc\n"
    "pSp 10.66.0.7/24 02:00:00:00:00:02 127.0.0.1:7654 far-pc\n";

class ManagementEndToEnd : public ConnectEndToEnd {
  protected:
    // A server that is not one of the maker's: the loopback supernode by its address.
    void listServerByAddress(int port) {
        server = "127.0.0.1:" + std::to_string(port);
        web.reply(L"server_list", listOf(server));
    }
    // Connects, loses the supernode and gets it back: the window shows the failure, then the
    // success again.
    void comesBackToSuccessAfterALoss();
    void exitAndForgetLauncher() {
        if (launcher && window && IsWindow(window)) {
            if (!edgeProcesses().empty()) {
                press(kStartButton);
                waitFor([&] { return edgeProcesses().empty(); });
            }
            exitLauncher(*launcher, window);
        }
        launcher.reset();
        window = nullptr;
        endEveryEdge();
    }
    bool recorded(const std::string& line) const {
        return record().find(line) != std::string::npos;
    }
    // The stop of a running edge: the idle look, and no edge left. Says how long it took.
    void stopAndWait(const char* what) {
        const auto pressed = std::chrono::steady_clock::now();
        press(kStartButton);
        EXPECT_TRUE(waitForStatus(kStatusIdle)) << status();
        EXPECT_TRUE(waitFor([] { return edgeProcesses().empty(); })) << record();
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - pressed);
        std::printf("stop (%s): idle and no edge after %lld ms\n", what,
                    static_cast<long long>(took.count()));
    }
};

// A UDP port on 127.0.0.1 that nothing listens on now.
int unusedPort() {
    return testing::LoopbackUdpSocket().port();
}

TEST_F(ManagementEndToEnd, AnyServersPeersComeFromTheRunningEdgeWhichStopsGracefully) {
    const fs::path peersFile = scratch / L"peers.txt";
    std::ofstream(peersFile, std::ios::binary) << kPeers;
    const ScopedEnvironment peers(L"VEXTRAL_FAKE_EDGE_PEERS", peersFile.wstring());
    listServerByAddress(supernode.port());
    ASSERT_NO_FATAL_FAILURE(startLauncher());

    // No edge runs: the refusal stays.
    press(kPeersPicture);
    EXPECT_TRUE(waitFor([] { return balloonShows(kRefusalTip); }));
    EXPECT_EQ(launcher->topLevelWindow(L"VextralPeerWindow", nullptr, 1000), nullptr);

    ASSERT_NO_FATAL_FAILURE(connect());
    press(kPeersPicture);
    HWND peerWindow = launcher->topLevelWindow(L"VextralPeerWindow", nullptr);
    ASSERT_NE(peerWindow, nullptr) << record();
    EXPECT_EQ(windowText(peerWindow),
              "testgroup 虚拟局域网主机列表（双击可检测延迟） -- 本功能仅为测试");
    HWND list = childrenOf(peerWindow).at(0).handle;
    ASSERT_TRUE(waitFor([&] { return listRows(list, 6).size() == 2; }));
    std::vector<std::vector<std::string>> rows = listRows(list, 6);
    for (std::vector<std::string>& row : rows) {
        EXPECT_TRUE(std::regex_match(row.at(4), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
            << row.at(4);
        row.erase(row.begin() + 4);
    }
    const std::vector<std::vector<std::string>> expected = {
        {"127.0.0.1", "02:00:00:00:00:01", "127.0.0.1", "near-pc", "直连"},
        {"10.66.0.7", "02:00:00:00:00:02", "127.0.0.1", "far-pc", "中转"},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(recorded("management: r ")) << record();

    // The latency probe on a row from the edge.
    const RECT place = rowPlace(list, 0);
    doubleClick(list, {place.left + 20, (place.top + place.bottom) / 2});
    EXPECT_FALSE(waitForTip(std::regex(R"(\d+ms)"), 10000).empty()) << "no echo time shown";

    // The stop: "stop" with the run's own password, which the edge got in its file of options,
    // never on its command line, and the edge ends on its own.
    std::smatch given;
    const std::string runs = record();
    ASSERT_TRUE(std::regex_search(runs, given, std::regex(R"(management password: (\w{24}))")))
        << runs;
    const std::string password = given[1];
    EXPECT_EQ(runs.find("--management-password"), std::string::npos) << runs;
    stopAndWait("graceful");
    EXPECT_TRUE(
        std::regex_search(record(), std::regex(R"(management: w \d+:1:)" + password + " stop")))
        << record();
    // Reads carried it too; none went without it.
    EXPECT_TRUE(std::regex_search(record(), std::regex(R"(management: r \d+:1:)" + password)))
        << record();
    EXPECT_FALSE(std::regex_search(record(), std::regex(R"(management: [rw] \d+ )"))) << record();
    EXPECT_TRUE(recorded("stop: management"));
    EXPECT_TRUE(recorded("ended: gracefully")) << record();
}

// The port and the password of the extra options are the ones asked.
TEST_F(ManagementEndToEnd, AStopUsesThePortAndPasswordOfTheOptions) {
    storeSetting(L"Param", "-r -t 5650 --management-password x");
    ASSERT_NO_FATAL_FAILURE(startLauncher());
    ASSERT_NO_FATAL_FAILURE(connect());
    EXPECT_TRUE(recorded("management: port 5650")) << record();
    stopAndWait("graceful, -t 5650 --management-password x");
    EXPECT_TRUE(std::regex_search(record(), std::regex(R"(management: w \d+:1:x stop)")))
        << record();
    EXPECT_TRUE(recorded("ended: gracefully")) << record();
}

// An edge whose port does not answer, or that refuses the password, is signalled and killed as
// before: it ends, without its goodbye.
TEST_F(ManagementEndToEnd, AStopTheEdgeDoesNotTakeFallsBackAndStillEndsIt) {
    struct Case {
        const wchar_t* management;
        const char* request;
    };
    // A silent port leaves the first question (whose group it serves) unanswered; a port that
    // refuses the password answers it, and refuses the stop.
    const Case cases[] = {{L"silent", "management: unanswered r "},
                          {L"password=other", "management: w "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.management));
        const ScopedEnvironment management(L"VEXTRAL_FAKE_EDGE_MANAGEMENT", c.management);
        ASSERT_NO_FATAL_FAILURE(startLauncher());
        ASSERT_NO_FATAL_FAILURE(connect());
        const std::size_t before = record().size();
        stopAndWait(narrow(c.management).c_str());
        const std::string stop = record().substr(before);
        EXPECT_NE(stop.find(c.request), std::string::npos) << stop;
        EXPECT_EQ(stop.find("ended: gracefully"), std::string::npos) << stop;
        exitAndForgetLauncher();
    }
}

// n2n binds its ports with SO_REUSEADDR, so another VPN's edge of the user (another group) can
// hold our edge's management port too, and a request may reach either one. Every request carries
// the run's own password, which the other edge refuses ("badauth"): it keeps running, and our own
// edge still ends.
TEST_F(ManagementEndToEnd, AnotherGroupsEdgeOnTheSamePortIsNeverStopped) {
    const ScopedEnvironment sharePort(L"VEXTRAL_FAKE_EDGE_SHARE_PORT", L"1");
    const std::string port = std::to_string(unusedPort());
    storeSetting(L"Param", "-t " + port);
    ASSERT_NO_FATAL_FAILURE(startLauncher());
    ASSERT_NO_FATAL_FAILURE(connect());

    // The other VPN's edge: the user's own n2n, bound to the port after ours, with a fixed
    // address, so that its port answers at once.
    const fs::path otherEdge = scratch / L"edge.exe";
    fs::copy_file(connectPrograms().edge, otherEdge);
    const fs::path otherRecord = scratch / L"other_record.txt";
    const ScopedEnvironment recordOther(L"VEXTRAL_FAKE_EDGE_RECORD", otherRecord.wstring());
    const ScopedEnvironment otherAdapter(
        L"VEXTRAL_FAKE_EDGE_ADAPTERS",
        L"{6A1F2B3C-0000-4000-8000-0000000000AA} TAP-Windows Adapter V9 #3");
    ChildProcess other(otherEdge,
                       L"-c othergroup -a 10.77.0.9 -l 127.0.0.1:" +
                           std::to_wstring(supernode.port()) + L" -t " + wide(port),
                       CREATE_NO_WINDOW);
    ASSERT_TRUE(waitFor([&] {
        return readShared(otherRecord).find("management: port " + port) != std::string::npos;
    })) << readShared(otherRecord);

    stopAndWait("our edge, another group's on its port");
    EXPECT_TRUE(other.running()) << "the other VPN's edge was ended:\n" << readShared(otherRecord);
    EXPECT_EQ(readShared(otherRecord).find("stop: "), std::string::npos) << readShared(otherRecord);
}

// Any program of the machine can reach the port: without the run's password, n2n's default
// included, a stop is refused, and the edge runs on.
TEST_F(ManagementEndToEnd, AStopWithoutTheRunsPasswordIsRefused) {
    const std::string port = std::to_string(unusedPort());
    storeSetting(L"Param", "-r -t " + port);
    ASSERT_NO_FATAL_FAILURE(startLauncher());
    ASSERT_NO_FATAL_FAILURE(connect());
    testing::LoopbackUdpSocket stranger;
    sockaddr_in edgePort{};
    edgePort.sin_family = AF_INET;
    edgePort.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    edgePort.sin_port = htons(static_cast<u_short>(std::stoi(port)));
    for (const std::string request : {"w 31 stop", "w 32:1:n2n stop", "r 33:1:n2n timestamps"}) {
        SCOPED_TRACE(request);
        sendto(stranger.get(), request.data(), static_cast<int>(request.size()), 0,
               reinterpret_cast<const sockaddr*>(&edgePort), sizeof(edgePort));
        const auto answer = testing::receiveDatagram(stranger.get(), 3000);
        ASSERT_TRUE(answer.has_value()) << record();
        EXPECT_NE(answer->bytes.find("\"badauth\""), std::string::npos) << answer->bytes;
    }
    EXPECT_EQ(record().find("stop: management"), std::string::npos) << record();
    EXPECT_EQ(status(), kStatusConnected);
    EXPECT_FALSE(edgeProcesses().empty());
}

// n2n prints its success only at its first registration, its failure at every loss of its
// supernode: after a supernode restart the window follows the edge back to success, within a
// few seconds of its registration.
// The edge prints nothing at a registration after a loss: only its port tells. It tells in either
// layout of "timestamps", also in that of an edge built for 32-bit Windows with a 64-bit time_t.
TEST_F(ManagementEndToEnd, AfterASupernodeLossTheStatusComesBackToSuccess) {
    for (const wchar_t* times : {L"", L"shifted"}) {
        SCOPED_TRACE(narrow(times));
        const ScopedEnvironment layout(L"VEXTRAL_FAKE_EDGE_TIMES", times);
        comesBackToSuccessAfterALoss();
        exitAndForgetLauncher();
    }
}

void ManagementEndToEnd::comesBackToSuccessAfterALoss() {
    // Registered every second; a loss is told after three requests 1.5 s apart, as n2n tells it
    // several seconds after its last answer.
    const ScopedEnvironment retry(L"VEXTRAL_FAKE_EDGE_RETRY_MS", L"1500");
    const ScopedEnvironment reregister(L"VEXTRAL_FAKE_EDGE_REGISTER_MS", L"1000");
    const int port = unusedPort();
    auto restarting = std::make_unique<Supernode>(scratch, port);
    listServerByAddress(port);
    storeSetting(L"AutoIP", "no");
    storeSetting(L"IP", "10.135.89.20");
    // This run's lines only: the record holds every run of the test.
    const std::size_t runBegins = record().size();
    const auto recordedInRun = [&](const char* line) {
        return record().find(line, runBegins) != std::string::npos;
    };
    ASSERT_NO_FATAL_FAILURE(startLauncher());
    ASSERT_NO_FATAL_FAILURE(connect());
    EXPECT_TRUE(waitForStatus(kStatusConnected, 10000)) << status();

    restarting.reset();
    EXPECT_TRUE(waitForStatus(kStatusFailed, 30000)) << status() << "\n" << record();
    EXPECT_TRUE(recordedInRun("not responding")) << record();

    // The port file still names the port: the supernode that comes back writes it again.
    fs::remove(scratch / (L"supernode_port" + std::to_wstring(port) + L".txt"));
    restarting = std::make_unique<Supernode>(scratch, port);
    ASSERT_TRUE(waitFor([&] { return recordedInRun("registered again"); }, 30000)) << record();
    const auto registered = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitForStatus(kStatusConnected, 15000)) << status() << "\n" << record();
    const auto shown = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - registered);
    std::printf("registration after a loss to the window's success: %lld ms\n",
                static_cast<long long>(shown.count()));
}

// Like the real edge, one that waits for its address answers its management port only once
// registered: a stop before that gets no answer, and the signal and the kill still end it.
TEST_F(ManagementEndToEnd, AnUnregisteredEdgeIsStoppedWithoutItsPort) {
    const int port = unusedPort();
    server = std::string(VEXTRAL_SUPERNODE_HOST_1) + ":" + std::to_string(port);
    web.reply(L"server_list", listOf(server));
    ASSERT_NO_FATAL_FAILURE(startLauncher());
    setText(kGroupBox, "testgroup");
    press(kStartButton);
    EXPECT_TRUE(waitForStatus(kStatusConnecting, 5000)) << status();
    ASSERT_TRUE(waitFor([&] { return recorded("management: port "); })) << record();
    const std::size_t before = record().size();
    stopAndWait("unregistered");
    const std::string stop = record().substr(before);
    for (const char* request : {"management: r ", "management: w "}) {
        EXPECT_EQ(stop.find(request), std::string::npos) << "the port answered:\n" << stop;
    }
    EXPECT_EQ(stop.find("ended: gracefully"), std::string::npos) << stop;
}

// In assigned mode an edge whose supernode is silent only asks again; after about 15 seconds
// the status says so, whether the edge's port tells or not, and a supernode that answers later
// turns it to success.
TEST_F(ManagementEndToEnd, ASupernodeThatNeverAnswersFailsAfterFifteenSeconds) {
    for (const wchar_t* management : {L"", L"silent"}) {
        SCOPED_TRACE(narrow(management));
        const ScopedEnvironment switchOf(L"VEXTRAL_FAKE_EDGE_MANAGEMENT", management);
        const int port = unusedPort();
        server = std::string(VEXTRAL_SUPERNODE_HOST_1) + ":" + std::to_string(port);
        web.reply(L"server_list", listOf(server));
        ASSERT_NO_FATAL_FAILURE(startLauncher());
        setText(kGroupBox, "testgroup");
        const auto pressed = std::chrono::steady_clock::now();
        press(kStartButton);
        EXPECT_TRUE(waitForStatus(kStatusConnecting, 5000)) << status();
        EXPECT_TRUE(waitForStatus(kStatusFailed, 40000)) << status() << "\n" << record();
        const auto waited = std::chrono::steady_clock::now() - pressed;
        EXPECT_GE(waited, 14s);
        EXPECT_LE(waited, 25s);

        const Supernode late(scratch, port);
        EXPECT_TRUE(waitForStatus(kStatusConnected, 20000)) << status() << "\n" << record();
        exitAndForgetLauncher();
    }
}

}  // namespace
}  // namespace vextral
