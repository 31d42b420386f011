/*
 * Decides whether an address may be opened and in which way. openWebPage checks it first, then
 * tries the desktop's shell, and falls back to showing the address; both openers must be set, as
 * calling an empty std::function throws.
 */
#include "window_kit/web_page.h"

namespace vextral {
namespace {

// Only text is lowered, so prefix must be given in lower case.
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
        // A plain char may be signed, and bytes from 0x80 up would then be negative and count as
        // control characters.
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
    if (openers.throughDesktopShell(url) == DesktopShellOpening::Opened) {
        return WebPageOpening::ThroughDesktopShell;
    }
    openers.showAddress(url);
    return WebPageOpening::AddressShown;
}

std::string pageAddressNotice(std::string_view url) {
    return "无法通过桌面打开网页。Vextral以管理员身份运行，为安全起见不会自行打开浏览器。\r\n"
           "请在浏览器中打开以下地址（按Ctrl+C可复制本消息）：\r\n\r\n" +
           std::string(url);
}

}  // namespace vextral
