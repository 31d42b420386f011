#pragma once

#include <functional>
#include <string>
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
enum class WebPageOpening { NotAWebPage, ThroughDesktopShell, AddressShown };

struct WebPageOpeners {
    std::function<DesktopShellOpening(std::string_view url)> throughDesktopShell;
    // Shows the user the address, to open it by hand.
    std::function<void(std::string_view url)> showAddress;
};

// Opens a web page for the user. The launcher runs elevated, and a browser it starts itself would
// run elevated too, with whatever program the user's settings name as the browser; the desktop's
// shell runs with the user's own rights, so it is asked to open the page. Where no desktop shell
// opens it (none is there, as when the administrator is another account, or it fails), the page
// is never opened from this process: the address is shown, for the user to open. Anything but an
// http or https address is neither opened nor shown.
WebPageOpening openWebPage(std::string_view url, const WebPageOpeners& openers);

// The notice that shows an address the desktop's shell could not open (GBK), saying why.
std::string pageAddressNotice(std::string_view url);

}  // namespace vextral
