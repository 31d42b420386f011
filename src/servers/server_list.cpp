#include "servers/server_list.h"

#include <algorithm>
#include <mutex>

#include "core/app_state.h"
#include "core/list_limit.h"
#include "http/http_api_client.h"
#include "main_window_port/main_window_port.h"
#include "servers/custom_servers.h"
#include "settings/settings_store.h"
#include "text/gbk.h"
#include "text/json_document.h"

namespace vextral {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLetterOrDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), isDigit);
}

// The parts of `text` between its dots, empty ones too.
std::vector<std::string_view> dotParts(std::string_view text) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t dot = text.find('.');
        parts.push_back(text.substr(0, dot));
        if (dot == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(dot + 1);
    }
}

// A decimal number from 1 (or 0 when `zeroAllowed`) to `max`, without leading zeros.
bool isNumberUpTo(std::string_view text, unsigned max, bool zeroAllowed) {
    if (text.empty() || text.size() > 5 || !allDigits(text) ||
        (text.size() > 1 && text[0] == '0')) {
        return false;
    }
    unsigned value = 0;
    for (const char c : text) {
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value <= max && (zeroAllowed || value != 0);
}

bool isIpv4Address(std::string_view host) {
    const std::vector<std::string_view> parts = dotParts(host);
    return parts.size() == 4 && std::all_of(parts.begin(), parts.end(), [](std::string_view part) {
               return isNumberUpTo(part, 255, true);
           });
}

bool isHostName(std::string_view host) {
    if (host.empty() || host.size() > 253) {
        return false;
    }
    const std::vector<std::string_view> labels = dotParts(host);
    const bool labelsValid = std::all_of(labels.begin(), labels.end(), [](std::string_view label) {
        return !label.empty() && label.size() <= 63 && label.front() != '-' &&
               label.back() != '-' && std::all_of(label.begin(), label.end(), [](char c) {
                   return isLetterOrDigit(c) || c == '-';
               });
    });
    // A last label of digits alone would make a mistyped address ("10.0.0.256") a name.
    return labelsValid && !allDigits(labels.back());
}

}  // namespace

bool isServerAddress(std::string_view entry) {
    const std::size_t colon = entry.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    const std::string_view host = entry.substr(0, colon);
    return (isIpv4Address(host) || isHostName(host)) &&
           isNumberUpTo(entry.substr(colon + 1), 65535, false);
}

std::vector<std::string> fallbackServers() {
    const std::string port = ":" + std::to_string(kFallbackServerPort);
    return {VEXTRAL_SUPERNODE_HOST_1 + port, VEXTRAL_SUPERNODE_HOST_2 + port};
}

std::string serverListUrl() {
    return std::string("https://") + VEXTRAL_WEB_HOST + std::string(kServerListPath);
}

std::vector<std::string> serversFromReply(std::string_view reply) {
    if (reply.empty() || reply == "notfound") {
        return fallbackServers();
    }
    JsonDocument document;
    // A page sent without a declared character set comes back raw, with any byte-order mark.
    document.parse(withoutUtf8ByteOrderMark(reply));
    const int count = std::min(document.itemCount(), kListEntryLimit);
    if (count <= 0) {
        return fallbackServers();
    }
    std::vector<std::string> servers;
    for (int i = 0; i < count; ++i) {
        const std::string item = "[" + std::to_string(i) + "]";
        std::string server =
            document.getText(item + ".server") + ":" + document.getText(item + ".port");
        // The reply comes from outside: an entry that is no plain "host:port" could carry
        // options, quotes or commands into the edge's command line.
        if (isServerAddress(server)) {
            servers.push_back(std::move(server));
        }
    }
    return servers.empty() ? fallbackServers() : servers;
}

void appendCustomServers(std::vector<std::string>& servers, const SettingsStore& settings) {
    std::vector<std::string> custom =
        splitItems(settings.read(kCustomServersSetting), kCustomServersSeparator);
    custom.resize(std::min(custom.size(), static_cast<std::size_t>(kListEntryLimit)));
    servers.insert(servers.end(), std::make_move_iterator(custom.begin()),
                   std::make_move_iterator(custom.end()));
}

void fillServerBox(AppState& app, MainWindowPort& window, const SettingsStore& settings) {
    const std::vector<std::string> servers = app.serverList.get();
    window.clearServerItems();
    for (const std::string& server : servers) {
        window.addServerItem(server);
    }
    const std::string last = settings.read(kLastServerSetting);
    const int picked = last.empty() ? -1 : window.selectServerItemByPrefix(last);
    if (picked >= 0 && static_cast<std::size_t>(picked) < servers.size()) {
        app.selectedServer.set(servers[static_cast<std::size_t>(picked)]);
    } else {
        window.selectServerItem(0);
        app.selectedServer.set(servers.empty() ? std::string() : servers.front());
    }
    // While an edge runs the box stays disabled (the running look), also when a reload ends then
    // or the start-up job has just found an edge left running.
    window.setEnabled(Control::服务器框, window.startButtonTag() != "1");
}

void loadServerList(AppState& app, const ServerListServices& services) {
    MainWindowPort& window = services.window;
    std::lock_guard job(app.jobLock);

    // From here until the box is refilled a pick could not be matched to the list.
    window.setEnabled(Control::服务器框, false);
    app.serverList.set({});
    window.selectServerItem(window.addServerItem(kFetchingServersItem));

    HttpApiCall call;
    call.url = serverListUrl();
    call.cookies = std::string(kServerListCookie);
    call.timeoutSeconds = kServerListTimeoutSeconds;
    std::vector<std::string> servers = serversFromReply(services.web.fetch(call));
    appendCustomServers(servers, services.settings);
    app.serverList.set(std::move(servers));

    fillServerBox(app, window, services.settings);
    app.startupJobsDone.fetch_add(1);
}

}  // namespace vextral
