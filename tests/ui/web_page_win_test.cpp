// Opening web pages under Wine, with the recording browser as the handler of http and https
// addresses. Wine's desktop (explorer.exe) has the shell objects the launcher asks, so a page goes
// through the desktop's shell there too: the browser is started by the shell's process, not by
// this one, which on Windows is what keeps it from running elevated (Wine has no integrity
// levels to show that itself). Where there is no desktop shell the page is opened directly, and
// an address that is no http or https page is opened by no one.
#include "ui/web_page_win.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "support/child_process_win.h"
#include "support/recording_browser_win.h"

namespace vextral {
namespace {

using namespace std::chrono_literals;

// Generous: the desktop's shell and the browser each start a process under Wine.
constexpr auto kPatience = 30s;

std::wstring recorderPath() {
    return (testing::ownDirectory().parent_path() / L"support" / L"record_opened_url.exe")
        .wstring();
}

class WebPageTest : public ::testing::Test {
  protected:
    testing::ScratchFolder folder{L"vextral_web_page"};
    testing::RecordingBrowser browser{recorderPath(), (folder / L"opened.txt").wstring()};
    const std::string page = "https://www.example.com/download?from=1.0#top";
    const std::string ownId = std::to_string(GetCurrentProcessId());
};

TEST_F(WebPageTest, APageOpensThroughTheDesktopShellWhoseProcessStartsTheBrowser) {
    ASSERT_EQ(openWebPage(nullptr, page), WebPageOpening::ThroughDesktopShell);
    ASSERT_TRUE(testing::waitUntil([&] { return !browser.opened().empty(); }, kPatience));
    EXPECT_EQ(browser.opened(), page + "\n");
    const std::string opener = browser.openers();
    EXPECT_NE(opener, ownId + "\n") << "the browser was started by this process";
    EXPECT_NE(opener, "0\n");
}

// The way taken when the desktop's shell is not there: this process opens the page itself.
TEST_F(WebPageTest, WithoutADesktopShellThePageOpensDirectly) {
    const WebPageOpeners noDesktopShell{
        [](std::string_view) { return DesktopShellOpening::NoDesktopShell; },
        [](std::string_view url) { openDirectly(nullptr, url); }};
    EXPECT_EQ(openWebPage(page, noDesktopShell), WebPageOpening::Directly);
    ASSERT_TRUE(testing::waitUntil([&] { return !browser.opened().empty(); }, kPatience));
    EXPECT_EQ(browser.opened(), page + "\n");
    EXPECT_EQ(browser.openers(), ownId + "\n");
}

// A script that leaves a line in a marker file whenever it runs stands for a program an address
// could name. Handed to the shell directly it runs; as an address to open it never does.
TEST_F(WebPageTest, AnAddressThatIsNoWebPageNeverRuns) {
    const auto script = folder / L"planted.cmd";
    const auto marker = folder / L"ran.txt";
    {
        std::ofstream out(script, std::ios::binary);
        out << "@echo ran>>\"" << marker.string() << "\"\r\n";
    }
    const std::string scriptPath = script.string();
    std::string fileUrl = "file:///" + scriptPath;
    for (char& c : fileUrl) {
        c = c == '\\' ? '/' : c;
    }
    for (const std::string& url : {scriptPath, fileUrl, "  " + page, std::string("ftp://www.example.com/x")}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(openWebPage(nullptr, url), WebPageOpening::NotAWebPage);
    }
    openDirectly(nullptr, scriptPath);  // shows that the script runs when the shell is asked
    ASSERT_TRUE(
        testing::waitUntil([&] { return !testing::readShared(marker).empty(); }, kPatience));
    Sleep(2000);  // anything started before it would have written by now as well
    EXPECT_EQ(testing::readShared(marker), "ran\r\n");
    EXPECT_EQ(browser.opened(), "");
}

}  // namespace
}  // namespace vextral
