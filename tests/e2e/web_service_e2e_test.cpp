// Starts vextral.exe (its path is the first argument) under Wine against the local stand-in for
// the maker's web service, reached under the configured web host name (run_e2e_tests.sh runs
// this program in a private network where that name means 127.0.0.1): the server list at start-up,
// the built-in fallback, the last pick, and the version check with its question and notice.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/launcher_driver_win.h"
#include "e2e/web_service_control_win.h"
#include "support/environment_setting_win.h"
#include "support/recording_browser_win.h"

namespace vextral {
namespace {

const std::string kFirstFallback = std::string(VEXTRAL_SUPERNODE_HOST_1) + ":9527";
const std::string kSecondFallback = std::string(VEXTRAL_SUPERNODE_HOST_2) + ":9527";
const std::string kGoodList =
    R"([{"server":"a.example.com","port":7654},{"server":"b.example.com","port":"7655"}])";

std::wstring environment(const wchar_t* name) {
    return testing::environmentSetting(name);
}

// The recording browser as the shell's handler of http and https addresses.
class RecordingBrowser : public testing::RecordingBrowser {
  public:
    RecordingBrowser()
        : testing::RecordingBrowser(environment(L"VEXTRAL_TEST_URL_RECORDER"),
                                    environment(L"TEMP") + L"\\vextral_opened_urls.txt") {}
};

class WebServiceEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(programPath().empty()) << "usage: e2e_web_service_tests <path of vextral.exe>";
        ASSERT_TRUE(web.available()) << "run through run_e2e_tests.sh --web-service";
        deleteAllSettings();
        web.setOffline(false);
        web.reply(L"server_list", kGoodList);
        web.reply(L"version", R"([{"ver":"1.0","url":"https://www.example.com/d","content":""}])");
        web.forgetRequests();
    }

    WebService web;
};

TEST_F(WebServiceEndToEnd, StartUpListsTheWebEntriesThenTheCustomOnesAndKeepsThePick) {
    storeSetting(L"ServerCustom", "mine.example.com:9000|" + kFirstFallback);
    auto launcher = std::make_unique<Launcher>();
    HWND window = launcher->window();
    ASSERT_NE(window, nullptr);
    ServerBox box(window);
    const std::vector<std::string> expected = {"a.example.com:7654", "b.example.com:7655",
                                               "mine.example.com:9000", kFirstFallback};
    ASSERT_TRUE(box.waitForItems(expected)) << describeItems(box.items());
    EXPECT_EQ(box.selected(), 0);

    // The list request: HTTPS to the configured host, the cookie and the default header lines.
    const std::vector<WebService::Request> asked = web.requests("/soft/n2n/server_list_mini");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].method, "GET");
    EXPECT_EQ(asked[0].cookie, "From:Vextral");
    const std::vector<std::pair<std::string, std::string>> expectedHeaders = {
        {"User-Agent", "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)"},
        {"Accept", "text/html, application/xhtml+xml, */*"},
        {"Accept-Encoding", "identity"},
        {"Accept-Language", "zh-cn"},
        {"Cache-Control", "no-cache"},
        {"Host", VEXTRAL_WEB_HOST},
    };
    for (const auto& header : expectedHeaders) {
        EXPECT_NE(std::find(asked[0].headers.begin(), asked[0].headers.end(), header),
                  asked[0].headers.end())
            << header.first << ": " << header.second;
    }

    // The user picks the third entry; the next start selects it again.
    box.pick(2);
    EXPECT_EQ(storedSetting(L"ServerLast"), "mine.example.com:9000");
    exitLauncher(*launcher, window);
    launcher = std::make_unique<Launcher>();
    window = launcher->window();
    ASSERT_NE(window, nullptr);
    ServerBox again(window);
    ASSERT_TRUE(again.waitForItems(expected)) << describeItems(again.items());
    EXPECT_EQ(again.selected(), 2);
    exitLauncher(*launcher, window);
}

// Saving the custom server editor stores the servers and loads the list again: the web entries
// are asked for anew and the saved servers follow them.
TEST_F(WebServiceEndToEnd, SavingTheCustomServersReloadsTheList) {
    Launcher launcher;
    HWND window = launcher.window();
    ASSERT_NE(window, nullptr);
    ServerBox box(window);
    ASSERT_TRUE(box.waitForItems({"a.example.com:7654", "b.example.com:7655"}))
        << describeItems(box.items());

    postPress(childAt(childrenOf(window), 52, 12)->handle);  // 图片框5
    HWND editor = launcher.topLevelWindow(L"VextralCustomServerWindow", nullptr);
    ASSERT_NE(editor, nullptr);
    const std::vector<Child> children = childrenOf(editor);
    SendMessageW(childAt(children, 8, 32)->handle, WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(L"mine.example.com:9000\r\nmine.example.com:9000\r\n"));
    postPress(childAt(children, 240, 8)->handle);  // save
    EXPECT_TRUE(waitFor([&] { return !IsWindow(editor); })) << "a good save closes the editor";

    EXPECT_TRUE(
        box.waitForItems({"a.example.com:7654", "b.example.com:7655", "mine.example.com:9000"}))
        << describeItems(box.items());
    EXPECT_EQ(storedSetting(L"ServerCustom"), "mine.example.com:9000");
    EXPECT_EQ(web.requests("/soft/n2n/server_list_mini").size(), 2u);
    exitLauncher(launcher, window);
}

TEST_F(WebServiceEndToEnd, TheTwoBuiltInServersWhenTheServiceGivesNothingUsable) {
    web.setOffline(true);
    Launcher launcher;
    HWND window = launcher.window();
    ASSERT_NE(window, nullptr);
    ServerBox box(window);
    const std::vector<std::string> fallback = {kFirstFallback, kSecondFallback};
    ASSERT_TRUE(box.waitForItems(fallback)) << describeItems(box.items());
    EXPECT_EQ(box.selected(), 0);

    // 图片框3 loads the list again (the service is back), then a reply slower than the time
    // limit and an HTML error page give the built-in servers.
    const auto reload = [&](const std::vector<std::string>& expected) {
        const std::size_t before = web.requests("/soft/n2n/server_list_mini").size();
        click(window, 190, 13);
        EXPECT_TRUE(waitFor(
            [&] { return web.requests("/soft/n2n/server_list_mini").size() == before + 1; }));
        EXPECT_TRUE(box.waitForItems(expected)) << describeItems(box.items());
    };
    web.setOffline(false);
    reload({"a.example.com:7654", "b.example.com:7655"});
    web.reply(L"server_list", kGoodList, 8);
    reload(fallback);
    web.reply(L"server_list", "<html><body><h1>502 Bad Gateway</h1></body></html>");
    reload(fallback);
    exitLauncher(launcher, window);
}

TEST_F(WebServiceEndToEnd, ANewerVersionAsksAndOkOpensItsWebPage) {
    RecordingBrowser browser;
    web.reply(L"version",
              "[{\"ver\":\"1.1\",\"url\":\"https://www.example.com/download/Vextral\","
              "\"content\":\"\xE7\xAC\xAC\xE4\xB8\x80\xE8\xA1\x8C|||\xE7\xAC\xAC\xE4\xBA\x8C"
              "\xE8\xA1\x8C\"}]");  // 第一行|||第二行 in UTF-8
    Launcher launcher;
    HWND window = launcher.window();
    ASSERT_NE(window, nullptr);
    HWND question = launcher.topLevelWindow(L"#32770", wide("更新提醒").c_str());
    ASSERT_NE(question, nullptr) << "no update question";
    EXPECT_EQ(GetWindow(question, GW_OWNER), window) << "owned by the main window";
    EXPECT_EQ(
        messageText(question),
        "Vextral有新本 [ 1.1 ]，是否需要更新？\r\n-------------\r\n更新内容：\r\n第一行\r\n第二行");
    SendMessageW(GetDlgItem(question, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(waitFor([&] { return !browser.opened().empty(); })) << "nothing was opened";
    EXPECT_EQ(browser.opened(), "https://www.example.com/download/Vextral\n");
    // Opened by the desktop's shell: the launcher did not start the browser itself (on Windows
    // that keeps the page from running elevated).
    EXPECT_NE(browser.openers(), std::to_string(launcher.id()) + "\n");
    EXPECT_NE(browser.openers(), "0\n");

    const std::vector<WebService::Request> asked = web.requests("/soft/version/Vextral");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].method, "GET");
    EXPECT_FALSE(asked[0].hasCookie) << asked[0].cookie;
    exitLauncher(launcher, window);
}

TEST_F(WebServiceEndToEnd, AnAddressThatIsNoWebPageFailsTheCheckAndASameVersionHasANotice) {
    RecordingBrowser browser;
    web.reply(L"version",
              R"([{"ver":"2.0","url":"file:///C:/windows/system32/notepad.exe","content":""}])");
    Launcher launcher;
    HWND window = launcher.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return web.requests("/soft/version/Vextral").size() == 1; }));
    EXPECT_EQ(launcher.topLevelWindow(L"#32770", nullptr, 3000), nullptr)
        << "a file: address is never offered";

    // A click on 版本标签 checks again. A newer version whose address is no web page is a failed
    // reply, silent also when asked; the same version says that no update is needed.
    click(window, -1, 248);
    ASSERT_TRUE(waitFor([&] { return web.requests("/soft/version/Vextral").size() == 2; }));
    EXPECT_FALSE(
        waitFor([&] { return balloonShows("本地版本：1.0\r\n最新版本：2.0\r\n无需更新"); }, 3000))
        << "no update needed, beside a newer version";
    web.reply(L"version", R"([{"ver":"1.0","url":"https://www.example.com/d","content":""}])");
    click(window, -1, 248);
    EXPECT_TRUE(waitFor([&] { return balloonShows("本地版本：1.0\r\n最新版本：1.0\r\n无需更新"); }))
        << "no notice";
    EXPECT_EQ(web.requests("/soft/version/Vextral").size(), 3u);
    EXPECT_EQ(launcher.topLevelWindow(L"#32770", nullptr, 1000), nullptr);
    EXPECT_EQ(browser.opened(), "");
    exitLauncher(launcher, window);
}

}  // namespace
}  // namespace vextral

int main(int argc, char** argv) {
    return vextral::runEndToEndTests(argc, argv);
}
