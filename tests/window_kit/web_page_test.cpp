/*
 * Checks which addresses isWebPageUrl accepts and what openWebPage does with the openers it is
 * given, without opening anything. The openers are lambdas that record each call, and the shell
 * one returns a result preset by the case. The cases expect the shell to be asked first, the
 * address to be shown when the shell did not open it, and neither opener to be called for an
 * address that is no web page.
 */
#include "window_kit/web_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vextral {
namespace {

TEST(WebPageTest, OnlyAbsoluteHttpAndHttpsAddressesAreWebPages) {
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"https://www.example.com/download", true},
        {"http://www.example.com/download?from=1.0#top", true},
        {"HTTPS://www.example.com", true},
        {"http://127.0.0.1:8080", true},
        {"file:///C:/Windows/System32/calc.exe", false},
        {"C:\\Windows\\System32\\calc.exe", false},
        {"\\\\server\\share\\setup.exe", false},
        {"calc.exe", false},
        {"javascript:alert(1)", false},
        {"ftp://www.example.com/setup.exe", false},
        {"https://", false},
        {"https:///path", false},
        {"http:www.example.com", false},
        {" https://www.example.com", false},
        {"https://www.example.com/a b", false},
        {"https://www.example.com/\r\nx", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isWebPageUrl(c.url), c.opened) << c.url;
    }
}

// Which way a page takes, with openers that record what they were asked.
TEST(WebPageTest, TheDesktopShellOpensPagesOrTheAddressIsShown) {
    const std::string page = "https://www.example.com/download";
    struct Case {
        const char* title;
        std::string url;
        // What the recording shell returns. The file URL case presets Opened, so a wrong call
        // would change the returned way as well as the record.
        DesktopShellOpening shell;
        WebPageOpening way;
        // The expected calls in order, each as the opener's word and the address it got.
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"the desktop shell opens it",
         page,
         DesktopShellOpening::Opened,
         WebPageOpening::ThroughDesktopShell,
         {"shell " + page}},
        {"no desktop shell: the address is shown, never opened from here",
         page,
         DesktopShellOpening::NoDesktopShell,
         WebPageOpening::AddressShown,
         {"shell " + page, "shown " + page}},
        {"a desktop shell that fails: the address is shown",
         page,
         DesktopShellOpening::Failed,
         WebPageOpening::AddressShown,
         {"shell " + page, "shown " + page}},
        {"a program path is asked of no one",
         "C:\\Windows\\System32\\calc.exe",
         DesktopShellOpening::NoDesktopShell,
         WebPageOpening::NotAWebPage,
         {}},
        {"a file URL is asked of no one",
         "file:///C:/Windows/System32/calc.exe",
         DesktopShellOpening::Opened,
         WebPageOpening::NotAWebPage,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Made anew for each case, so calls from an earlier one cannot leak in. The lambdas hold
        // it by reference.
        std::vector<std::string> asked;
        const WebPageOpeners openers{
            [&](std::string_view url) {
                asked.push_back("shell " + std::string(url));
                return c.shell;
            },
            [&](std::string_view url) { asked.push_back("shown " + std::string(url)); }};
        EXPECT_EQ(openWebPage(c.url, openers), c.way);
        // Comparing whole vectors catches a missing, extra or misordered call, and an empty one
        // proves that no opener was asked.
        EXPECT_EQ(asked, c.asked);
    }
}

}  // namespace
}  // namespace vextral
