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
        servers.push_back(document.getText(item + ".server") + ":" +
                          document.getText(item + ".port"));
    }
    return servers;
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
