// Opening web pages under Wine, with the recording browser as the handler of http and https
// addresses. Wine's desktop (explorer.exe) has the shell objects the launcher asks, so a page goes
// through the desktop's shell there too: the browser is started by the shell's process, not by
// this one, which on Windows is what keeps it from running elevated (Wine has no integrity
// levels to show that itself). Where no desktop shell opens it the address is shown in a message
// box and nothing is opened, and an address that is no http or https page is opened by no one.
#include "window_kit/web_page_win.h"

#include <shellapi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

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

BOOL CALLBACK matchDialog(HWND candidate, LPARAM found) {
    wchar_t className[16] = {};
    GetClassNameW(candidate, className, 16);
    if (std::wstring(className) == L"#32770" && IsWindowVisible(candidate)) {
        *reinterpret_cast<HWND*>(found) = candidate;
        return FALSE;
    }
    return TRUE;
}

// A visible dialog (a message box) of the thread; null while there is none.
HWND dialogOfThread(DWORD thread) {
    HWND found = nullptr;
    EnumThreadWindows(thread, &matchDialog, reinterpret_cast<LPARAM>(&found));
    return found;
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

// The way taken when the desktop's shell cannot be found or fails: this process opens nothing,
// and shows the address in a message box, whose text holds it whole.
TEST_F(WebPageTest, WithoutADesktopShellTheAddressIsShownAndNothingOpens) {
    for (const DesktopShellOpening shell :
         {DesktopShellOpening::NoDesktopShell, DesktopShellOpening::Failed}) {
        std::wstring shown;
        const DWORD boxThread = GetCurrentThreadId();
        std::thread reader([&] {
            HWND box = nullptr;
            testing::waitUntil([&] { return (box = dialogOfThread(boxThread)) != nullptr; },
                               kPatience);
            wchar_t text[1024] = {};
            GetDlgItemTextW(box, 0xFFFF, text, 1024);  // the message box's static text
            shown = text;
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
        const WebPageOpeners failingShell{
            [&](std::string_view) { return shell; },
            [](std::string_view url) { showPageAddress(nullptr, url); }};
        EXPECT_EQ(openWebPage(page, failingShell), WebPageOpening::AddressShown);
        reader.join();
        EXPECT_NE(shown.find(std::wstring(page.begin(), page.end())), std::wstring::npos)
            << "shown: " << shown.size();
    }
    Sleep(2000);  // a browser started on the way would have written by now
    EXPECT_EQ(browser.opened(), "");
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
    for (const std::string& url :
         {scriptPath, fileUrl, "  " + page, std::string("ftp://www.example.com/x")}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(openWebPage(nullptr, url), WebPageOpening::NotAWebPage);
    }
    // Shows that the script runs when the shell is asked to open it.
    ShellExecuteW(nullptr, L"open", script.wstring().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    ASSERT_TRUE(
        testing::waitUntil([&] { return !testing::readShared(marker).empty(); }, kPatience));
    Sleep(2000);  // anything started before it would have written by now as well
    EXPECT_EQ(testing::readShared(marker), "ran\r\n");
    EXPECT_EQ(browser.opened(), "");
}

}  // namespace
}  // namespace vextral
