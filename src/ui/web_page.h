#pragma once

#include <functional>
#include <string_view>

namespace vextral {

// Only an absolute http or https address is handed to the shell to open. Addresses come from the
// network too (the version reply) and the launcher runs elevated: a file: URL, a program path or
// a UNC path would be started.
bool isWebPageUrl(std::string_view url);

// How asking the desktop's shell to open an address went.
enum class DesktopShellOpening {
    Opened,
    NoDesktopShell,  // there is no desktop shell to ask
    Failed,          // the desktop shell is there, but the address was not opened through it
};

// How a web page was opened, or why it was not.
enum class WebPageOpening { NotAWebPage, ThroughDesktopShell, Directly, NotOpened };

struct WebPageOpeners {
    std::function<DesktopShellOpening(std::string_view url)> throughDesktopShell;
    // Opens it from this process, with this process's rights.
    std::function<void(std::string_view url)> directly;
};

// Opens a web page for the user. The launcher runs elevated, and a browser it starts itself would
// run elevated too; the desktop's shell runs with the user's own rights, so it is asked to open
// the page. Only where there is no desktop shell is the page opened directly. A desktop shell that
// is there but fails is not bypassed: the page then stays closed rather than open elevated.
// Anything but an http or https address is never opened.
WebPageOpening openWebPage(std::string_view url, const WebPageOpeners& openers);

}  // namespace vextral
