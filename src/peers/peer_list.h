#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "edge/management/management_client.h"
#include "peers/peer_rows.h"

namespace vextral {

struct AppState;
class HttpRequestClient;
class LocalTimeSource;
class MainWindowPort;

inline constexpr std::string_view kPeerQueryCookie = "From=Vextral";
inline constexpr int kPeerQueryTimeoutSeconds = 3;

// What a press on 图片框4 uses besides the main window. UI thread.
struct PeerListServices {
    MainWindowPort& window;
    std::function<bool()> peerWindowOpen;
    std::function<void()> closePeerWindow;
    // Runs queryPeers with the group name on a worker thread and returns at once; false when no
    // thread could be started (the query does not run).
    std::function<bool(std::string groupName)> startQuery;
    // The same for queryEdgePeers.
    std::function<bool(std::string groupName)> startEdgeQuery{};
    // Whether an edge runs that queryEdgePeers can ask; unset: a run of this program's own.
    std::function<bool()> edgeRunning{};
};

// The press on 图片框4 (tipPoint recorded by the caller): closes PeerWindow when it is open;
// otherwise checks the server list, the selected server and the group name (a tip and no query
// for each refusal), disables 图片框4, shows 加载图标 and starts the query; a query that cannot be
// started gives them back at once. One of the maker's servers is asked at its endpoint (the URL
// stored in peerQueryUrl); for any other server the running edge of the current run is asked on
// its management port, and while no edge of the launcher runs the refusal tip stays. Never waits
// for jobLock.
void showPeerList(AppState& app, const PeerListServices& services);

// Opens PeerWindow beside the main window with its caption for the group and the rows (with the
// column "连接" for rows from the edge); runs the change on the UI thread and returns when it is
// made.
using ShowPeerWindow = std::function<void(std::string_view groupName,
                                          const std::vector<PeerRow>& rows, bool fromEdge)>;

// What the query uses; called on its worker thread.
struct PeerQueryServices {
    MainWindowPort& window;
    HttpRequestClient& web;
    const LocalTimeSource& local;
    ShowPeerWindow showPeerWindow;
};

// The query, on a worker thread: holds jobLock while it asks the endpoint at peerQueryUrl and
// shows the rows or a tip; 图片框4 is enabled and its 加载图标 ended on every way out.
void queryPeers(AppState& app, const PeerQueryServices& services, std::string_view groupName);

}  // namespace vextral

namespace vextral {

// The running edge's answer to "edges", as the query of the edge gets it.
struct EdgeRowsAnswer {
    bool edgeRuns = false;                          // false: no edge runs (it ended meanwhile)
    std::optional<std::vector<JsonDocument>> rows;  // nothing: the edge did not answer
};

// Asks the edge of this program's current run for "edges".
EdgeRowsAnswer askRunningEdgeRows(AppState& app, const AskEdge& askEdge);

// What the query of the edge uses; called on its worker thread.
struct EdgePeerQueryServices {
    MainWindowPort& window;
    // The running edge's rows: asked of this program's own edge (askRunningEdgeRows), or of the
    // service that runs it.
    std::function<EdgeRowsAnswer()> edgeRows;
    const LocalTimeSource& local;
    ShowPeerWindow showPeerWindow;
};

// The query of the running edge, on a worker thread: holds jobLock while it asks the current
// run's edge for "edges" and shows its rows, or "未发现 … 小组下的用户" for none, or
// "数据获取失败" when the edge does not answer (the refusal tip when the edge ended meanwhile);
// 图片框4 is enabled and its 加载图标 ended on every way out.
void queryEdgePeers(AppState& app, const EdgePeerQueryServices& services,
                    std::string_view groupName);

}  // namespace vextral
