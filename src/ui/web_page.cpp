/*
 * Decides whether an address may be opened and by which opener. openWebPage tests it with
 * isWebPageUrl, then asks the desktop shell, and turns to the direct opener only on the answer
 * that there is no shell.
 */
#include "ui/web_page.h"

namespace vextral {
namespace {

// Only the text is folded to lower case, so the prefix must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != prefix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool isWebPageUrl(std::string_view url) {
    std::size_t hostStart = 0;
    if (startsWithNoCase(url, "https://")) {
        hostStart = 8;
    } else if (startsWithNoCase(url, "http://")) {
        hostStart = 7;
    } else {
        return false;
    }
    for (const char c : url) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) {
            return false;  // no absolute URL holds blanks or control characters
        }
    }
    const std::size_t hostEnd = url.find_first_of("/?#", hostStart);
    return (hostEnd == std::string_view::npos ? url.size() : hostEnd) > hostStart;
}

WebPageOpening openWebPage(std::string_view url, const WebPageOpeners& openers) {
    if (!isWebPageUrl(url)) {
        return WebPageOpening::NotAWebPage;
    }
    switch (openers.throughDesktopShell(url)) {
        case DesktopShellOpening::Opened:
            return WebPageOpening::ThroughDesktopShell;
        case DesktopShellOpening::NoDesktopShell:
            openers.directly(url);
            return WebPageOpening::Directly;
        case DesktopShellOpening::Failed:
            break;
    }
    return WebPageOpening::NotOpened;
}

}  // namespace vextral
