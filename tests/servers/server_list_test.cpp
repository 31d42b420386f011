/*
 * Checks how the list of servers is put together and shown. A web reply is turned into "host:port"
 * entries, or into two built-in servers when nothing usable is in it, and the stored custom
 * servers are added behind them. The first tests call these two steps directly; the later ones run
 * loadServerList as a whole, which asks the service, fills the list in the app state and the
 * window's box, and picks an entry. There the fixture keeps its state between loads, so a second
 * load in the same test acts as a reload.
 */
#include "servers/server_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/list_limit.h"
#include "http/http_api_client.h"
#include "main_window_port/run_state.h"
#include "settings/memory_settings_store.h"
#include "support/fake_main_window.h"

namespace vextral {
namespace {

// The maker's web service as the load sees it: one reply, and the call it was asked.
class FakeWeb final : public HttpApiClient {
  public:
    // `whileAsked` may be left out: an empty std::function tests as false, and fetch then only
    // records the call and replies.
    explicit FakeWeb(std::string reply, std::function<void()> whileAsked = {})
        : reply_(std::move(reply)), whileAsked_(std::move(whileAsked)) {}
    std::string fetch(HttpApiCall& call) override {
        // Keeps a copy, so a test can look at the request after the load has returned.
        calls.push_back(call);
        if (whileAsked_) {
            // Runs in the middle of the load, after its preparations and before it has a reply.
            // This is where a test can see what the window shows during the wait.
            whileAsked_();
        }
        return reply_;
    }
    std::vector<HttpApiCall> calls;

  private:
    std::string reply_;
    std::function<void()> whileAsked_;
};

// The hosts come from macros, so the expected entries follow the configured names.
const std::string kFirstFallback = std::string(VEXTRAL_SUPERNODE_HOST_1) + ":9527";
const std::string kSecondFallback = std::string(VEXTRAL_SUPERNODE_HOST_2) + ":9527";

TEST(ServerListTest, WebEntriesInArrayOrderOrTheTwoBuiltInServers) {
    struct Case {
        std::string reply;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> fallback = {kFirstFallback, kSecondFallback};
    // The port may come as a JSON number or as a string. A reply that is no complete array gives
    // the built-in servers, even when its first entry could be read, as in the row that is cut
    // short. A byte order mark before the array does no harm.
    const Case cases[] = {
        {R"([{"server":"a.example","port":7777},{"server":"b.example","port":"10086"}])",
         {"a.example:7777", "b.example:10086"}},
        {R"([{"server":"a.example","port":7777},{"server":"a.example","port":7777}])",
         {"a.example:7777", "a.example:7777"}},  // duplicates stay
        {"notfound", fallback},
        {"", fallback},
        {"<html><body>502 Bad Gateway</body></html>", fallback},
        {"[]", fallback},
        {R"({"server":"a.example","port":1})", fallback},
        {R"([{"server":"a.example","port":1})", fallback},                         // cut short
        {"\xEF\xBB\xBF[{\"server\":\"a.example\",\"port\":1}]", {"a.example:1"}},  // raw page
    };
    for (const Case& c : cases) {
        EXPECT_EQ(serversFromReply(c.reply), c.expected) << c.reply;
    }
}

// Each web entry reaches the edge's command line: only a plain host name or IPv4 address and a
// port are kept, whatever else the service sends. An entry that fails is left out, the others
// stay; a list of which none passes gives the built-in servers.
TEST(ServerListTest, AWebEntryIsKeptOnlyAsAPlainHostAndPort) {
    struct Case {
        const char* server;  // JSON string contents
        const char* port;    // JSON value
        const char* kept;    // the entry when kept; null when left out
    };
    const Case cases[] = {
        {"sn-1.example.com", "7777", "sn-1.example.com:7777"},
        {"203.0.113.9", "\"65535\"", "203.0.113.9:65535"},
        {"localhost", "1", "localhost:1"},
        // U+FF02 becomes '"' in the edge's command line on a Western system.
        {"x\\uFF02 -a static:0 \\uFF02", "7777", nullptr},
        {"x.example -a static:0", "7777", nullptr},
        {"x.example\\\" -a \\\"", "7777", nullptr},
        {"x.example&calc", "7777", nullptr},
        {"", "7777", nullptr},
        {"x.example", "0", nullptr},
        {"x.example", "70000", nullptr},
        {"x.example", "\"77 -r\"", nullptr},
        {"x.example", "\"07777\"", nullptr},
        {"-x.example", "7777", nullptr},
        {"x..example", "7777", nullptr},
        {"x.example:1", "7777", nullptr},
        {"10.0.0.256", "7777", nullptr},
        {"010.0.0.1", "7777", nullptr},
        {"x_y.example", "7777", nullptr},
        {"\\u5C0F.example", "7777", nullptr},
    };
    const std::string good = "good.example:1";
    const std::vector<std::string> fallback = {kFirstFallback, kSecondFallback};
    for (const Case& c : cases) {
        const std::string entry =
            std::string(R"({"server":")") + c.server + R"(","port":)" + c.port + "}";
        SCOPED_TRACE(entry);
        // Each entry is tried with a good one behind it, to show that a refused entry does not
        // take its neighbour with it.
        const std::string reply = "[" + entry + R"(,{"server":"good.example","port":1}])";
        // A null `kept` must not reach the std::string constructor, so it becomes an empty list
        // here.
        const std::vector<std::string> kept =
            c.kept ? std::vector<std::string>{c.kept} : std::vector<std::string>{};
        std::vector<std::string> withGood = kept;
        withGood.push_back(good);
        EXPECT_EQ(serversFromReply(reply), withGood);
        // Alone in the reply, a refused entry leaves nothing, and the built-in servers appear
        // instead.
        EXPECT_EQ(serversFromReply("[" + entry + "]"), c.kept ? kept : fallback);
    }
}

TEST(ServerListTest, CustomServersFollowInStoredOrderEvenWhenEqualToABuiltInOne) {
    MemorySettingsStore settings;
    std::vector<std::string> servers = {kFirstFallback};
    appendCustomServers(servers, settings);
    EXPECT_EQ(servers, std::vector<std::string>{kFirstFallback}) << "none stored";

    settings.writeSetting("ServerCustom", "z.example:1|" + kFirstFallback);
    // Adds to the vector from the first call, which still holds one entry, so three are expected.
    // Unlike saving, this step drops no duplicates, even when a custom server equals a built-in
    // one.
    appendCustomServers(servers, settings);
    EXPECT_EQ(servers, (std::vector<std::string>{kFirstFallback, "z.example:1", kFirstFallback}));
}

// A web list or a stored custom list longer than any real one gives its first kListEntryLimit
// entries, in order; the custom servers still follow a web list that reached the limit.
TEST(ServerListTest, EachSourceGivesItsFirstEntriesUpToTheLimit) {
    const std::size_t limit = kListEntryLimit;
    std::string reply = "[";
    std::string stored;
    std::vector<std::string> expected;
    // Both sources get 500 entries more than the limit, but only the web entries below the limit
    // are expected. The host names carry their index, so a wrong order or a wrong cut shows up.
    for (std::size_t i = 0; i < limit + 500; ++i) {
        const std::string host = "h" + std::to_string(i) + ".example";
        reply.append(i == 0 ? "" : ",").append(R"({"server":")" + host + R"(","port":1})");
        stored.append(i == 0 ? "" : "|").append("c" + std::to_string(i) + ".example:2");
        if (i < limit)
            expected.push_back(host + ":1");
    }
    reply.append("]");
    // Added in a loop of their own because the custom servers come after all the web entries.
    for (std::size_t i = 0; i < limit; ++i)
        expected.push_back("c" + std::to_string(i) + ".example:2");

    std::vector<std::string> servers = serversFromReply(reply);
    EXPECT_EQ(servers.size(), limit);
    MemorySettingsStore settings;
    settings.writeSetting("ServerCustom", stored);
    // The limit holds for each source, not for the sum: the vector already has `limit` entries and
    // grows to twice that.
    appendCustomServers(servers, settings);
    EXPECT_EQ(servers, expected);

    // The first "{}" is written here and the loop adds 299999 more, so the array has 300000
    // entries and the reply is 900001 characters long.
    std::string empty = "[{}";
    for (int i = 1; i < 300000; ++i)
        empty.append(",{}");
    empty.append("]");
    // Entries without a server and a port are left out: nothing is left of the web list.
    EXPECT_EQ(serversFromReply(empty), (std::vector<std::string>{kFirstFallback, kSecondFallback}));
}

class LoadServerListTest : public testing::Test {
  protected:
    // Uses a new FakeWeb for each load, so a count of one means one request per load. The
    // assertion also guards front() against an empty vector; when it fails it leaves only this
    // helper, not the test that called it.
    void load(const std::string& reply) {
        FakeWeb web(reply);
        loadServerList(app, {window, settings, web});
        ASSERT_EQ(web.calls.size(), 1u);
        call = web.calls.front();
    }

    AppState app;
    FakeMainWindow window;
    MemorySettingsStore settings;
    HttpApiCall call;
};

TEST_F(LoadServerListTest, AsksTheServiceFillsTheBoxAndCountsItself) {
    settings.writeSetting("ServerCustom", "mine.example:9000|other.example:9001");
    load(R"([{"server":"a.example","port":7777},{"server":"b.example","port":7778}])");

    EXPECT_EQ(call.url, std::string("https://") + VEXTRAL_WEB_HOST + "/soft/n2n/server_list_mini");
    EXPECT_EQ(call.method, 0);
    EXPECT_EQ(call.cookies, "From:Vextral");
    EXPECT_EQ(call.timeoutSeconds, 5);

    const std::vector<std::string> expected = {"a.example:7777", "b.example:7778",
                                               "mine.example:9000", "other.example:9001"};
    EXPECT_EQ(app.serverList.get(), expected);
    // The box and the list must have the same order, because a picked position is used as an
    // index: item 2 has to be "mine.example:9000" in both.
    EXPECT_EQ(window.serverItems, expected) << "item positions are list indexes";
    EXPECT_EQ(window.selectedServerItem, 0);
    EXPECT_EQ(app.selectedServer.get(), "a.example:7777");
    EXPECT_TRUE(window.isEnabled(Control::服务器框));
    EXPECT_EQ(app.startupJobsDone.load(), 1);

    // A reload (after the custom servers changed) fetches again and counts again.
    load("notfound");
    // The web part is replaced by the built-in servers and nothing of the first load remains,
    // while the custom servers are read again and stay at the end.
    EXPECT_EQ(app.serverList.get(),
              (std::vector<std::string>{kFirstFallback, kSecondFallback, "mine.example:9000",
                                        "other.example:9001"}));
    EXPECT_EQ(app.startupJobsDone.load(), 2);
}

TEST_F(LoadServerListTest, WhileReloadingTheBoxShowsFetchingAndTakesNoPick) {
    load(R"([{"server":"a.example","port":7777}])");
    ASSERT_TRUE(window.isEnabled(Control::服务器框));

    // These four start with values that the checks below would reject, so the test also fails if
    // the hook is never run.
    bool enabledWhileAsked = true;
    std::vector<std::string> itemsWhileAsked;
    int selectedWhileAsked = -1;
    std::vector<std::string> listWhileAsked = {"not emptied"};
    FakeWeb web(R"([{"server":"b.example","port":7778}])", [&] {
        enabledWhileAsked = window.isEnabled(Control::服务器框);
        itemsWhileAsked = window.serverItems;
        selectedWhileAsked = window.selectedServerItem;
        listWhileAsked = app.serverList.get();
    });
    // Called directly instead of through load(), which has no way to pass a hook.
    loadServerList(app, {window, settings, web});

    EXPECT_FALSE(enabledWhileAsked);
    EXPECT_EQ(itemsWhileAsked, (std::vector<std::string>{"a.example:7777", "正在获取……"}))
        << "the old items stay until the new list is there";
    // Position 1 is the line that says the list is being fetched, added behind the one old item.
    // The app's list is already empty then, so no position in the box matches an entry, which is
    // why the box has to be disabled.
    EXPECT_EQ(selectedWhileAsked, 1);
    EXPECT_TRUE(listWhileAsked.empty());
    EXPECT_EQ(window.serverItems, std::vector<std::string>{"b.example:7778"});
    EXPECT_TRUE(window.isEnabled(Control::服务器框));
}

TEST_F(LoadServerListTest, AReloadWhileAnEdgeRunsLeavesTheBoxDisabled) {
    load(R"([{"server":"a.example","port":7777}])");
    // With an edge running, the reload still replaces the list and the selected server, but it
    // must not enable the box; that happens when the run state goes back to false.
    setRunState(window, app, true);
    load(R"([{"server":"b.example","port":7778}])");
    EXPECT_FALSE(window.isEnabled(Control::服务器框));
    EXPECT_EQ(app.selectedServer.get(), "b.example:7778");
    setRunState(window, app, false);
    EXPECT_TRUE(window.isEnabled(Control::服务器框));
}

TEST_F(LoadServerListTest, TheLastPickIsFoundByPrefixIgnoringCaseOrTheFirstEntryIsTaken) {
    // The stored text only has to be the start of an entry: "b.exa" finds "b.example:7778" at
    // position 1. Empty text and a server that is no longer listed both give position 0.
    struct Case {
        std::string serverLast;
        int position;
    };
    const Case cases[] = {
        {"", 0}, {"b.example:7778", 1}, {"B.EXAMPLE:7778", 1}, {"b.exa", 1}, {"gone.example:1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serverLast);
        // Has to be written before the load, which makes the pick. The rows share one window, so
        // the last row also shows that position 1 from the row before is not kept.
        settings.writeSetting("ServerLast", c.serverLast);
        load(R"([{"server":"a.example","port":7777},{"server":"b.example","port":7778}])");
        EXPECT_EQ(window.selectedServerItem, c.position);
        EXPECT_EQ(app.selectedServer.get(),
                  app.serverList.get()[static_cast<std::size_t>(c.position)]);
    }
}

}  // namespace
}  // namespace vextral
