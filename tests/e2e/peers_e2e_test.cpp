// Starts vextral.exe (its path is the first argument) under Wine against the local stand-in for a
// supernode's peer endpoint (run_e2e_tests.sh --web-service runs this program in a private network
// where the configured supernode hosts mean 127.0.0.1): the peer list opened and closed by
// 图片框4, its refusals and failures, the main window answering while a query waits, and the
// latency probe refused while no edge runs.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/launcher_driver_win.h"
#include "e2e/list_view_driver_win.h"
#include "e2e/web_service_control_win.h"
#include "main_window/main_menu.h"
#include "support/side_window_place_win.h"

namespace vextral {
namespace {

// With the web service offline at start-up the launcher lists its two built-in supernodes, which
// hold the maker's domain.
const std::string kMakerServer = std::string(VEXTRAL_SUPERNODE_HOST_1) + ":9527";
const std::string kSecondMakerServer = std::string(VEXTRAL_SUPERNODE_HOST_2) + ":9527";
const std::string kTwoHosts =
    R"([{"ip4addr":"10.9.0.2/24","macaddr":"02:11:22:33:44:55","sockaddr":"203.0.113.7:5000",)"
    R"("desc":"pc-one","last_seen":"0000000000"},)"
    R"({"ip4addr":"10.9.0.3/24","macaddr":"02:AA:BB:CC:DD:EE","sockaddr":"198.51.100.1:6000",)"
    "\"desc\":\"\xE5\xB0\x8F\xE6\x98\x8E\",\"last_seen\":\"\"}]";  // 小明 in UTF-8

// Places on the main window's form.
constexpr POINT kPeersPicture{188, 63};  // 图片框4
constexpr POINT kGroupBox{12, 84};       // 组名称
constexpr POINT kBusyPicture{198, 253};  // 加载图标

HWND control(HWND window, POINT at) {
    const std::optional<Child> found = childAt(childrenOf(window), at.x, at.y);
    return found ? found->handle : nullptr;
}

void click(HWND window, POINT at) {
    vextral::click(window, at.x, at.y);
}

// The texts of the tips and balloons shown now, for failure messages.
std::string shownTips() {
    std::string texts;
    for (const std::string& text : shownTipTexts()) {
        texts += " [" + text + "]";
    }
    return "tips shown:" + texts;
}

void typeGroupName(HWND window, const std::string& name) {
    SendMessageW(control(window, kGroupBox), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(wide(name).c_str()));
}

class PeersEndToEnd : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(programPath().empty()) << "usage: e2e_peers_tests <path of vextral.exe>";
        ASSERT_TRUE(web.available()) << "run through run_e2e_tests.sh --web-service";
        deleteAllSettings();
        // Start-up's HTTPS requests find the service offline: the built-in servers are listed.
        web.setOffline(true);
        web.reply(L"edges", kTwoHosts);
        web.forgetRequests();
        launcher = std::make_unique<Launcher>();
        window = launcher->window();
        ASSERT_NE(window, nullptr);
        ServerBox box(window);
        ASSERT_TRUE(box.waitForItems({kMakerServer, kSecondMakerServer}))
            << describeItems(box.items());
        web.setOffline(false);
        // The start-up job fills in a group name first; the test's name replaces it.
        ASSERT_TRUE(waitFor([&] { return !windowText(control(window, kGroupBox)).empty(); }));
        typeGroupName(window, "ark_lan");
    }
    void TearDown() override {
        if (launcher && window) {
            PostMessageW(window, WM_COMMAND, menu::kExit, 0);
            EXPECT_TRUE(launcher->waitForEnd(20000));
        }
    }

    HWND peerWindow(int milliseconds = 20000) const {
        return launcher->topLevelWindow(L"VextralPeerWindow", nullptr, milliseconds);
    }
    bool idleLook() const {
        return IsWindowEnabled(control(window, kPeersPicture)) &&
               !IsWindowVisible(control(window, kBusyPicture));
    }

    WebService web;
    std::unique_ptr<Launcher> launcher;
    HWND window = nullptr;
};

TEST_F(PeersEndToEnd, APressOpensTheListBesideTheMainWindowAndTheNextOneClosesIt) {
    click(window, kPeersPicture);
    HWND peers = peerWindow();
    ASSERT_NE(peers, nullptr) << "no peer list; " << shownTips();
    EXPECT_TRUE(IsWindowVisible(peers));
    EXPECT_EQ(windowText(peers), "ark_lan 虚拟局域网主机列表（双击可检测延迟） -- 本功能仅为测试");
    EXPECT_TRUE(standsBeside(window, peers, 614, 302));

    const std::optional<Child> list = childAt(childrenOf(peers), 2, 3);
    ASSERT_TRUE(list.has_value());
    const std::vector<std::vector<std::string>> expected = {
        {"10.9.0.2", "02:11:22:33:44:55", "203.0.113.7", "pc-one", "1970-01-01 08:00:00"},
        {"10.9.0.3", "02:AA:BB:CC:DD:EE", "198.51.100.1", "小明", ""},
    };
    EXPECT_EQ(listRows(list->handle, 5), expected);
    EXPECT_TRUE(waitFor([&] { return idleLook(); }));

    // The request: plain HTTP on port 58888 of the supernode's host, with the cookie.
    const std::vector<WebService::Request> asked = web.requests("/edges?ark_lan");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].method, "GET");
    EXPECT_EQ(asked[0].cookie, "From=Vextral");
    const std::pair<std::string, std::string> host{
        "Host", kMakerServer.substr(0, kMakerServer.find(':')) + ":58888"};
    EXPECT_NE(std::find(asked[0].headers.begin(), asked[0].headers.end(), host),
              asked[0].headers.end());

    click(window, kPeersPicture);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(peers); })) << "the second press closes it";
    EXPECT_EQ(web.requests("/edges?ark_lan").size(), 1u) << "and asks nothing";

    // Open again: minimising the main window closes it.
    click(window, kPeersPicture);
    peers = peerWindow();
    ASSERT_NE(peers, nullptr);
    PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(peers); })) << "minimising closes it";
}

TEST_F(PeersEndToEnd, NoHostsAndTheRefusalsShowTipsAndNoList) {
    // A group name that would change the request is encoded; the tip names it as typed.
    web.reply(L"edges", "[]");
    typeGroupName(window, "a&b 小");
    click(window, kPeersPicture);
    EXPECT_TRUE(waitFor([&] { return balloonShows("未发现 a&b 小 小组下的用户"); }));
    EXPECT_EQ(web.requests("/edges?a%26b%20%E5%B0%8F").size(), 1u);

    typeGroupName(window, "");
    click(window, kPeersPicture);
    EXPECT_TRUE(waitFor([&] { return balloonShows("请先填入小组名称后再次尝试"); }));

    EXPECT_EQ(peerWindow(1000), nullptr);
    EXPECT_TRUE(idleLook());
}

// The query waits for the reply on a worker thread: the main window keeps answering meanwhile.
// The query's 3 seconds bound the whole request, also under Wine (whose request object does not
// bound the wait for the reply's headers): a reply that comes after 5 seconds says
// "数据获取失败" after about 3, and opens nothing when it comes. A reply that brings no JSON says
// the same.
TEST_F(PeersEndToEnd, TheMainWindowAnswersWhileTheQueryWaitsAndASlowReplyFailsAtTheLimit) {
    web.reply(L"edges", kTwoHosts, 5);
    const DWORD pressed = GetTickCount();
    click(window, kPeersPicture);
    EXPECT_FALSE(IsWindowEnabled(control(window, kPeersPicture)));
    EXPECT_TRUE(IsWindowVisible(control(window, kBusyPicture)));
    for (int i = 0; i < 4; ++i) {
        DWORD_PTR answer = 0;
        EXPECT_NE(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer), 0)
            << "the main window did not answer within a second";
        Sleep(300);
    }
    ASSERT_TRUE(waitFor([&] { return balloonShows("数据获取失败"); }, 15000)) << shownTips();
    const DWORD failedAfter = GetTickCount() - pressed;
    EXPECT_GE(failedAfter, 2500u);
    EXPECT_LE(failedAfter, 4500u) << "the failure comes at the 3-second limit";
    EXPECT_TRUE(waitFor([&] { return idleLook(); }));
    while (GetTickCount() - pressed < 6000) {
        Sleep(100);  // until the late reply has come
    }
    EXPECT_EQ(peerWindow(1000), nullptr);
    EXPECT_EQ(web.requests("/edges?ark_lan").size(), 1u);

    // (A refused connection would not do: the launcher's HTTP stack keeps the last one open.)
    web.reply(L"edges", "<html><body>502 Bad Gateway</body></html>");
    click(window, kPeersPicture);
    EXPECT_TRUE(waitFor([&] { return balloonShows("数据获取失败"); }, 15000)) << shownTips();
    EXPECT_TRUE(waitFor([&] { return idleLook(); }));
    EXPECT_EQ(peerWindow(1000), nullptr);
}

// A reply that comes after the main window was minimised, or closed to the notification area,
// opens no list (it would stand beside a window that is not there, unseen, and the next press
// would only close it); the button and the busy icon come back as after any reply. Once the
// window is back, one press opens the list.
TEST_F(PeersEndToEnd, AReplyAfterTheMainWindowWentOpensNoList) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
    };
    const Case cases[] = {{"minimised", WM_SYSCOMMAND, SC_MINIMIZE},
                          {"closed to the notification area", WM_CLOSE, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        web.reply(L"edges", kTwoHosts, 1.5);
        web.forgetRequests();
        click(window, kPeersPicture);
        PostMessageW(window, c.message, c.wParam, 0);
        ASSERT_TRUE(waitFor([&] { return IsIconic(window) || !IsWindowVisible(window); }));
        ASSERT_TRUE(waitFor([&] { return web.requests("/edges?ark_lan").size() == 1; }));
        EXPECT_TRUE(waitFor([&] { return idleLook(); }));
        EXPECT_EQ(peerWindow(2500), nullptr);

        web.reply(L"edges", kTwoHosts);
        ShowWindowAsync(window, SW_RESTORE);
        ASSERT_TRUE(waitFor([&] { return IsWindowVisible(window) && !IsIconic(window); }));
        click(window, kPeersPicture);
        HWND peers = peerWindow();
        ASSERT_NE(peers, nullptr) << "one press opens the list; " << shownTips();
        click(window, kPeersPicture);
        EXPECT_TRUE(waitFor([&] { return !IsWindow(peers); }));
    }
}

TEST_F(PeersEndToEnd, ADoubleClickWhileNoEdgeRunsRefusesTheProbe) {
    click(window, kPeersPicture);
    HWND peers = peerWindow();
    ASSERT_NE(peers, nullptr);
    const std::optional<Child> list = childAt(childrenOf(peers), 2, 3);
    ASSERT_TRUE(list.has_value());
    ASSERT_TRUE(waitFor([&] { return listRows(list->handle, 1).size() == 2; }));
    const RECT row = rowPlace(list->handle, 0);
    doubleClick(list->handle, {row.left + 40, (row.top + row.bottom) / 2});
    EXPECT_TRUE(waitFor([&] { return balloonShows("未启动，暂无法测试延迟"); }));
}

}  // namespace
}  // namespace vextral

int main(int argc, char** argv) {
    return vextral::runEndToEndTests(argc, argv);
}
