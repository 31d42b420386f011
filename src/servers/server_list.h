#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vextral {

struct AppState;
class HttpApiClient;
class MainWindowPort;
class SettingsStore;

inline constexpr std::string_view kServerListPath = "/soft/n2n/server_list_mini";
inline constexpr std::string_view kServerListCookie = "From:Vextral";
inline constexpr int kServerListTimeoutSeconds = 5;
inline constexpr std::string_view kFetchingServersItem = "正在获取……";
inline constexpr int kFallbackServerPort = 9527;

// The two built-in supernodes, on port 9527, for when the web list gives nothing usable.
std::vector<std::string> fallbackServers();

// The URL of the web list on the maker's host.
std::string serverListUrl();

// Whether `entry` is a supernode as "host:port": a host name (labels of ASCII letters, digits and
// '-', none beginning or ending with '-', joined by '.', the last not all digits) or a dotted IPv4
// address (four numbers 0-255 without leading zeros), then ':' and a port 1-65535 (no leading
// zero), and nothing else. An entry of the web list reaches the edge's command line, so no blank,
// quote, '&' or any other character may come from outside.
bool isServerAddress(std::string_view entry);

// The entries of a web list reply: "server" + ":" + "port" of each object of the JSON array, in
// array order, for at most the first kListEntryLimit objects, leaving out each entry that is no
// server address (isServerAddress); the fallback servers for "notfound", an empty reply, anything
// that is no JSON array, an empty array, and an array of which no entry is kept.
std::vector<std::string> serversFromReply(std::string_view reply);

// Appends the custom servers stored in "ServerCustom" ("host:port" texts joined with "|"), at most
// the first kListEntryLimit of them.
void appendCustomServers(std::vector<std::string>& servers, const SettingsStore& settings);

struct ServerListServices {
    MainWindowPort& window;
    SettingsStore& settings;
    HttpApiClient& web;
};

// The server-list job, on a worker thread of its own: holds jobLock, fetches the web list (or
// falls back), appends the custom servers, fills 服务器框, restores the last pick into
// selectedServer and counts itself in startupJobsDone. The box stays disabled while the list is
// rebuilt, so a pick always finds the list it was made from.
void loadServerList(AppState& app, const ServerListServices& services);

// Refills 服务器框 from serverList, selects the entry picked last ("ServerLast", the first
// entry that begins with it, ignoring case) or the first one, sets selectedServer and enables
// the box unless an edge runs.
void fillServerBox(AppState& app, MainWindowPort& window, const SettingsStore& settings);

}  // namespace vextral
