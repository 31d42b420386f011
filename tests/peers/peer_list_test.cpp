/*
 * Checks what a press on the peer list button does, from the refusals up to the rows handed to the
 * peer window, and then the latency probe of one peer. A press goes through showPeerList, which
 * either closes the open window, gives a tip, or starts one of two queries: the supernode's HTTP
 * endpoint or the running edge's management port. The fixture replaces the thread starters with
 * direct calls, so a whole query has finished when press returns. The button, the busy icon and
 * the job lock are shared state, checked during a query and again after it.
 */
#include "peers/peer_list.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "http/http_request_client.h"
#include "peers/fixed_zone_time.h"
#include "peers/latency_probe.h"
#include "support/fake_held_process.h"
#include "support/fake_main_window.h"

namespace vextral {
namespace {

// Server entries have the form host:port. The host comes from the build, so the tests follow
// whatever maker's server is configured.
const std::string kMakerServer = std::string(VEXTRAL_SUPERNODE_HOST_1) + ":7654";

// Trying the lock on the calling thread would tell nothing reliable when that thread holds it:
// undefined for a std::mutex, success for a recursive one. A second thread makes the attempt, and
// get() waits for its answer.
bool lockFreeForOthers(AppState& app) {
    return std::async(std::launch::async,
                      [&app] {
                          if (!app.jobLock.try_lock()) {
                              return false;
                          }
                          // Without this unlock the probe itself would keep the lock, and the next
                          // query or probe would find it taken.
                          app.jobLock.unlock();
                          return true;
                      })
        .get();
}

// The supernode's endpoint as the query sees it: one reply (or a failure), the calls it was
// asked, and what the main window looked like while it answered.
class FakePeerEndpoint final : public HttpRequestClient {
  public:
    FakePeerEndpoint(AppState& app, FakeMainWindow& window, std::string reply)
        : app_(app), window_(window), reply_(std::move(reply)) {}
    std::string fetch(HttpRequestCall& call) override {
        // The call and the look of the window are recorded before the possible throw, so they can
        // be read after a failed request too.
        calls.push_back(call);
        lockHeldDuringRequest = !lockFreeForOthers(app_);
        buttonEnabledDuringRequest = window_.isEnabled(Control::图片框4);
        busyShownDuringRequest = window_.isVisible(Control::加载图标);
        if (throws) {
            throw std::runtime_error("the transport failed");
        }
        return reply_;
    }
    std::vector<HttpRequestCall> calls;
    bool lockHeldDuringRequest = false;
    bool buttonEnabledDuringRequest = true;
    bool busyShownDuringRequest = false;
    bool throws = false;

  private:
    // Held by reference, so the state and the window must outlive the endpoint; in the tests they
    // are members of the fixture.
    AppState& app_;
    FakeMainWindow& window_;
    std::string reply_;
};

class PeerListTest : public testing::Test {
  protected:
    // Sets up a press that passes every check: a loaded list, a maker's server selected and a
    // group name. Each test then changes just the part it is about.
    PeerListTest() {
        app.serverList.set({kMakerServer, "n2n.other.net:7654"});
        app.selectedServer.set(kMakerServer);
        window.setText(Control::组名称, "ark_lan");
    }

    // A press on 图片框4; the query, when one starts, runs here with the endpoint's reply.
    void press(FakePeerEndpoint* endpoint = nullptr) {
        // Which callback runs tells the decision taken: the closing one for an open window, the
        // first query starter for a maker's server, the second for another server while an edge
        // runs.
        showPeerList(app, {window, [this] { return peerWindowOpen; },
                           [this] {
                               peerWindowOpen = false;
                               ++closings;
                           },
                           [this, endpoint](std::string groupName) {
                               // Refuses before recording anything, so startedQueries stays empty
                               // for a thread that never started.
                               if (!threadStarts) {
                                   return false;
                               }
                               startedQueries.push_back(groupName);
                               // The look while the query has not yet begun.
                               EXPECT_FALSE(window.isEnabled(Control::图片框4));
                               EXPECT_TRUE(window.isVisible(Control::加载图标));
                               // With no endpoint given, the start is recorded but no query runs.
                               if (endpoint) {
                                   query(*endpoint, groupName);
                               }
                               return true;
                           },
                           [this](std::string groupName) {
                               startedEdgeQueries.push_back(groupName);
                               EXPECT_FALSE(window.isEnabled(Control::图片框4));
                               EXPECT_TRUE(window.isVisible(Control::加载图标));
                               // The edge query runs at once on this thread, with
                               // askRunningEdgeRows fetching the rows through the fake management
                               // port.
                               queryEdgePeers(
                                   app,
                                   {window, [this] { return askRunningEdgeRows(app, askEdge()); },
                                    zone, showPeerWindow()},
                                   groupName);
                               return true;
                           }});
    }
    ShowPeerWindow showPeerWindow() {
        return [this](std::string_view group, const std::vector<PeerRow>& rows, bool fromEdge) {
            // The group arrives as a view and the rows by reference, so both are copied to be
            // compared after the query has returned.
            shownGroup = std::string(group);
            shownRows = rows;
            shownFromEdge = fromEdge;
            // The next press reads this flag, so a test that wants a second query must first set
            // it back to false.
            peerWindowOpen = true;
            lockHeldWhileShowing = !lockFreeForOthers(app);
        };
    }
    // The running edge's management port, answering "edges" with `edgeReply`.
    AskEdge askEdge() {
        return [this](const EdgeRun&, ManagementAccess access, std::string_view command) {
            // The access is written in front of the command, so one comparison such as "r edges"
            // proves both the command and that only read access was asked for.
            edgeRequests.push_back((access == ManagementAccess::Read ? "r " : "w ") +
                                   std::string(command));
            lockHeldDuringRequest = !lockFreeForOthers(app);
            ManagementReply reply;
            // The rows are filled in whatever the outcome is, so a test sets the two
            // independently.
            reply.outcome = edgeOutcome;
            for (const char* row : edgeRows) {
                JsonDocument document;
                EXPECT_TRUE(document.parse(row)) << row;
                reply.rows.push_back(std::move(document));
            }
            return reply;
        };
    }
    void runEdge() {
        // Registers the fake process as a run of the edge, which is what lets a press on a server
        // other than the maker's get past the refusal.
        edge = std::make_shared<FakeHeldProcess>(4711);
        app.edgeRuns.begin(edge, nullptr, "-r");
    }
    void query(FakePeerEndpoint& endpoint, const std::string& groupName) {
        queryPeers(app, {window, endpoint, zone, showPeerWindow()}, groupName);
    }
    // Also checks that each tip hides by itself, so every test that reads the texts covers that as
    // well.
    std::vector<std::string> tipTexts() const {
        std::vector<std::string> texts;
        for (const FakeMainWindow::Tip& tip : window.tips) {
            texts.push_back(tip.text);
            EXPECT_TRUE(tip.autoHide) << tip.text;
        }
        return texts;
    }
    void expectIdleLook() const {
        EXPECT_TRUE(window.isEnabled(Control::图片框4));
        // The icon is counted rather than switched: a query that ended it twice, or not at all,
        // would leave a number other than 0.
        EXPECT_EQ(window.busyJobs, 0) << "加载图标 ended as often as it was shown";
    }

    AppState app;
    FakeMainWindow window;
    // The zone is UTC, so an expected 08:00 for ten zeros can only come from the fixed UTC+8 rule
    // and not from the local zone.
    FixedZoneTime zone{0};
    bool peerWindowOpen = false;
    int closings = 0;
    std::vector<std::string> startedQueries;
    std::string shownGroup;
    std::vector<PeerRow> shownRows;
    bool lockHeldWhileShowing = false;
    bool shownFromEdge = false;
    bool threadStarts = true;  // false: the query's thread cannot be started
    std::shared_ptr<FakeHeldProcess> edge;
    std::vector<std::string> startedEdgeQueries;
    std::vector<std::string> edgeRequests;
    ManagementOutcome edgeOutcome = ManagementOutcome::Answered;
    // Holds bare pointers, so the texts must live until the query has run; the tests use string
    // literals, which do.
    std::vector<const char*> edgeRows;
    bool lockHeldDuringRequest = false;
};

TEST_F(PeerListTest, TheChecksInTheirOrderEachWithItsTipAndNoQuery) {
    struct Case {
        std::vector<std::string> servers;
        std::string selected;
        std::string group;
        const char* tip;
    };
    // Every row passes the checks before the one it is meant for and also breaks a later one where
    // it can. The second row has both another server and no group name, and the tip about the
    // server must win.
    const Case cases[] = {
        // No server list (also while a load runs) comes first, even with no group name.
        {{}, "", "", "内置服务器未加载"},
        {{"n2n.other.net:7654"},
         "n2n.other.net:7654",
         "",
         "该功能暂时仅支持软件内置服务器及部分付费服务器"},
        {{kMakerServer}, "", "ark_lan", "该功能暂时仅支持软件内置服务器及部分付费服务器"},
        {{kMakerServer}, kMakerServer, "", "请先填入小组名称后再次尝试"},
    };
    for (const Case& c : cases) {
        // The window lives through all the cases, so old tips are cleared. The started queries are
        // not, so one started by any earlier case would still show.
        window.tips.clear();
        app.serverList.set(c.servers);
        app.selectedServer.set(c.selected);
        window.setText(Control::组名称, c.group);
        press();
        EXPECT_EQ(tipTexts(), std::vector<std::string>{c.tip});
        EXPECT_TRUE(startedQueries.empty()) << c.tip;
        EXPECT_TRUE(startedEdgeQueries.empty()) << c.tip;
        // The address is stored by a query on the endpoint, so a refused press must leave it
        // empty.
        EXPECT_EQ(app.peerQueryUrl.get(), "") << c.tip;
        expectIdleLook();
    }
}

// Any other server's peers come from the running edge's management port, with how each is
// reached; the maker's servers are still asked at their endpoint.
TEST_F(PeerListTest, OnAnyOtherServerTheRunningEdgeIsAsked) {
    app.selectedServer.set("n2n.other.net:7654");
    runEdge();
    edgeRows = {
        R"({"_tag":"1","_type":"row","mode":"p2p","ip4addr":"10.66.0.6/24","macaddr":"16:19:CB:E2:85:00",)"
        R"("sockaddr":"127.0.0.1:7654","desc":"hostB","last_p2p":0})",
        R"({"mode":"pSp","ip4addr":"10.66.0.7","macaddr":"m","sockaddr":"1.2.3.4:5","desc":"c"})",
        R"({"mode":"other"})"};
    press();
    EXPECT_EQ(startedEdgeQueries, std::vector<std::string>{"ark_lan"});
    EXPECT_TRUE(startedQueries.empty());
    EXPECT_EQ(edgeRequests, std::vector<std::string>{"r edges"});
    EXPECT_TRUE(lockHeldDuringRequest);
    EXPECT_EQ(app.peerQueryUrl.get(), "");
    const std::vector<PeerRow> expected = {
        {"10.66.0.6", "16:19:CB:E2:85:00", "127.0.0.1", "hostB", "", "直连"},
        {"10.66.0.7", "m", "1.2.3.4", "c", "", "中转"},
        {"", "", "", "", "", "other"}};
    EXPECT_EQ(shownRows, expected);
    EXPECT_TRUE(shownFromEdge);
    EXPECT_EQ(shownGroup, "ark_lan");
    EXPECT_TRUE(window.tips.empty());
    expectIdleLook();

    // The maker's server with an edge running: its endpoint, as before.
    peerWindowOpen = false;
    app.selectedServer.set(kMakerServer);
    FakePeerEndpoint endpoint(app, window, R"([{"ip4addr":"10.0.0.2/24"}])");
    press(&endpoint);
    EXPECT_EQ(endpoint.calls.size(), 1u);
    EXPECT_FALSE(shownFromEdge);
    // The requests add up over both presses, so a count still at 1 shows that the second press did
    // not ask the edge.
    EXPECT_EQ(edgeRequests.size(), 1u);
}

TEST_F(PeerListTest, OnAnyOtherServerNoEdgeNoPeersAndNoAnswerEachHaveTheirTip) {
    app.selectedServer.set("n2n.other.net:7654");
    press();  // no edge runs: the refusal stays
    EXPECT_EQ(tipTexts(),
              std::vector<std::string>{"该功能暂时仅支持软件内置服务器及部分付费服务器"});
    EXPECT_TRUE(startedEdgeQueries.empty());

    runEdge();
    struct Case {
        ManagementOutcome outcome;
        const char* tip;
    };
    // An answer without rows means the group has no other users, which is not a failure. The
    // remaining outcomes share one tip, since none of them yields a list.
    const Case cases[] = {
        {ManagementOutcome::Answered, "未发现 ark_lan 小组下的用户"},
        {ManagementOutcome::NoAnswer, "数据获取失败"},
        {ManagementOutcome::NotListening, "数据获取失败"},
        {ManagementOutcome::BadAuth, "数据获取失败"},
        {ManagementOutcome::NotJson, "数据获取失败"},
    };
    for (const Case& c : cases) {
        window.tips.clear();
        edgeOutcome = c.outcome;
        press();
        EXPECT_EQ(tipTexts(), std::vector<std::string>{c.tip});
        EXPECT_FALSE(peerWindowOpen);
        expectIdleLook();
        EXPECT_TRUE(lockFreeForOthers(app));
    }
}

TEST_F(PeerListTest, APressWhileTheWindowIsOpenClosesItAndAsksNothing) {
    // The fixture's server and group would allow a query, so the open window alone decides here.
    peerWindowOpen = true;
    press();
    EXPECT_EQ(closings, 1);
    EXPECT_FALSE(peerWindowOpen);
    EXPECT_TRUE(startedQueries.empty());
    EXPECT_TRUE(window.tips.empty());
}

TEST_F(PeerListTest, TheQueryAsksTheSelectedMakerServerAndShowsTheRows) {
    // The host is compared without regard to case and may be a subdomain of the maker's domain.
    // Its spelling is kept in the address, the port 9000 gives way to 58888, and the space in the
    // group becomes %20.
    app.selectedServer.set("PAID." + std::string(VEXTRAL_MAKER_DOMAIN) + ":9000");
    window.setText(Control::组名称, "my lan");
    FakePeerEndpoint endpoint(
        app, window,
        R"([{"ip4addr":"10.0.0.2/24","macaddr":"m","sockaddr":"1.2.3.4:5","desc":"d",)"
        R"("last_seen":"0000000000"}])");
    press(&endpoint);

    ASSERT_EQ(endpoint.calls.size(), 1u);
    const HttpRequestCall& call = endpoint.calls.front();
    const std::string url =
        "http://PAID." + std::string(VEXTRAL_MAKER_DOMAIN) + ":58888/edges?my%20lan";
    EXPECT_EQ(app.peerQueryUrl.get(), url);
    EXPECT_EQ(call.url, url);
    EXPECT_EQ(call.method, 0);
    EXPECT_EQ(call.cookies, std::optional<std::string>("From=Vextral"));
    EXPECT_EQ(call.timeoutSeconds, 3);
    EXPECT_TRUE(call.addDefaultHeaders);
    EXPECT_TRUE(call.headers.empty());
    EXPECT_TRUE(endpoint.lockHeldDuringRequest);
    EXPECT_FALSE(endpoint.buttonEnabledDuringRequest);
    EXPECT_TRUE(endpoint.busyShownDuringRequest);

    EXPECT_EQ(startedQueries, std::vector<std::string>{"my lan"});
    EXPECT_EQ(shownGroup, "my lan");
    // The ten zeros are read as seconds since 1970 and shown at UTC+8, hence eight in the morning.
    EXPECT_EQ(shownRows,
              (std::vector<PeerRow>{{"10.0.0.2", "m", "1.2.3.4", "d", "1970-01-01 08:00:00"}}));
    // The lock spans the request and the showing of the window, and is free again once the query
    // returns.
    EXPECT_TRUE(lockHeldWhileShowing);
    EXPECT_TRUE(window.tips.empty());
    expectIdleLook();
    EXPECT_TRUE(lockFreeForOthers(app));
}

TEST_F(PeerListTest, AFailedRequestOrNoHostsGiveATipAndNoWindow) {
    struct Case {
        const char* reply;
        const char* tip;
    };
    // Text that is not JSON counts as a failed request. Valid JSON without hosts, be it an empty
    // array or an error object, counts as a group with no users.
    const Case cases[] = {
        {"", "数据获取失败"},  // no reply within the time limit, refused, ...
        {"<html>404</html>", "数据获取失败"},
        {"[]", "未发现 ark_lan 小组下的用户"},
        {R"({"error":"no such community"})", "未发现 ark_lan 小组下的用户"},
    };
    for (const Case& c : cases) {
        window.tips.clear();
        FakePeerEndpoint endpoint(app, window, c.reply);
        press(&endpoint);
        EXPECT_EQ(tipTexts(), std::vector<std::string>{c.tip}) << c.reply;
        EXPECT_FALSE(peerWindowOpen) << c.reply;
        expectIdleLook();
        EXPECT_TRUE(lockFreeForOthers(app));
    }
}

TEST_F(PeerListTest, TheButtonComesBackWhenTheTransportThrows) {
    FakePeerEndpoint endpoint(app, window, "[]");
    endpoint.throws = true;
    // The query runs on this thread, so the exception passes out through press, and the button,
    // icon and lock must be given back on the way.
    EXPECT_THROW(press(&endpoint), std::runtime_error);
    expectIdleLook();
    EXPECT_TRUE(lockFreeForOthers(app));
}

// The press has already disabled the button and shown the icon when the starter returns false. No
// query exists to undo that, so showPeerList must do it, and it gives no tip.
TEST_F(PeerListTest, AQueryWhoseThreadCannotStartGivesTheButtonAndTheIconBack) {
    threadStarts = false;
    press();
    EXPECT_TRUE(startedQueries.empty());
    expectIdleLook();
    EXPECT_TRUE(window.tips.empty());
}

// Another job that shows 加载图标 (a connect, a stop) and still runs when the query ends keeps
// it: the query ends only its own share.
TEST_F(PeerListTest, TheQueryLeavesTheIconToAJobThatStillRuns) {
    // The other job brings the count to 1, the query raises it to 2 and returns it to 1, so the
    // icon stays visible until the second showBusy(false).
    window.showBusy(true);
    FakePeerEndpoint endpoint(app, window, "[]");
    press(&endpoint);
    EXPECT_TRUE(endpoint.busyShownDuringRequest);
    EXPECT_TRUE(window.isEnabled(Control::图片框4));
    EXPECT_TRUE(window.isVisible(Control::加载图标));
    window.showBusy(false);
    expectIdleLook();
}

TEST(LatencyProbeTest, RefusedUnlessStartedAndNothingWithoutARow) {
    struct Case {
        bool running;
        std::optional<std::string> selected;
        std::vector<std::string> tips;
        std::vector<std::string> probes;
    };
    // The running state is checked before the selection, so a stopped program gives its tip even
    // with no row. A missing row and an empty cell differ: the first probes nothing, the second
    // passes the empty address on.
    const Case cases[] = {
        {false, "10.0.0.2", {"未启动，暂无法测试延迟"}, {}},
        {false, std::nullopt, {"未启动，暂无法测试延迟"}, {}},
        {true, std::nullopt, {}, {}},  // a double-click beside the rows: no probe of this host
        {true, "10.0.0.2", {}, {"10.0.0.2"}},
        {true, "", {}, {""}},  // an empty cell: pingOnce fails it without a lookup
    };
    for (const Case& c : cases) {
        FakeMainWindow window;
        // The look of the start button is the only sign of a running program set here, and
        // probeLatency goes by it.
        window.setStartButtonLook(c.running);
        std::vector<std::string> probes;
        probeLatency(window, c.selected, [&](std::string address) { probes.push_back(address); });
        std::vector<std::string> tips;
        for (const FakeMainWindow::Tip& tip : window.tips) {
            tips.push_back(tip.text);
            EXPECT_FALSE(tip.autoHide);
        }
        EXPECT_EQ(tips, c.tips);
        EXPECT_EQ(probes, c.probes);
    }
}

TEST(LatencyProbeTest, OneEchoOfHalfASecondAndItsTip) {
    struct Case {
        int result;
        const char* tip;
    };
    // Zero is a real time and shows as "0ms"; the negative result stands for failure.
    const Case cases[] = {{23, "23ms"}, {0, "0ms"}, {499, "499ms"}, {-1, "失败"}};
    for (const Case& c : cases) {
        FakeMainWindow window;
        std::vector<std::pair<std::string, int>> pings;
        measureLatency(window, "10.0.0.2", [&](std::string_view host, int timeoutMs) {
            pings.emplace_back(host, timeoutMs);
            return c.result;
        });
        EXPECT_EQ(pings, (std::vector<std::pair<std::string, int>>{{"10.0.0.2", 500}}));
        ASSERT_EQ(window.tips.size(), 1u);
        EXPECT_EQ(window.tips[0].text, c.tip);
        // Unlike the tips of the peer list, a latency result stays until it is dismissed or
        // replaced.
        EXPECT_FALSE(window.tips[0].autoHide);
    }
}

}  // namespace
}  // namespace vextral
