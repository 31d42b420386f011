/*
 * Shows the peer list from one of two sources, the web query or the running edge. showPeerList
 * closes an open peer window or checks what a query needs, then sets the busy look and starts the
 * query. queryPeers and queryEdgePeers do the work under app.jobLock and pass their rows to
 * showRows. The group name travels as an argument, the web query's address through
 * app.peerQueryUrl.
 */
#include "peers/peer_list.h"

#include <mutex>

#include "core/app_state.h"
#include "core/held_process.h"
#include "http/http_request_client.h"
#include "main_window_port/main_window_port.h"
#include "peers/peer_query_url.h"
#include "peers/peer_texts.h"

namespace vextral {
namespace {

// Gives 图片框4 back and ends the query's 加载图标.
void endQueryLook(MainWindowPort& window) {
    window.setEnabled(Control::图片框4, true);
    window.showBusy(false);
}

// The same when the query ends, however it ends.
class QueryBusyLook {
  public:
    // Sets nothing itself: showPeerList has already disabled the button and shown the busy
    // picture.
    explicit QueryBusyLook(MainWindowPort& window) : window_(window) {}
    ~QueryBusyLook() { endQueryLook(window_); }
    // A copy would end the look twice and break the pairing of showBusy calls.
    QueryBusyLook(const QueryBusyLook&) = delete;
    QueryBusyLook& operator=(const QueryBusyLook&) = delete;

  private:
    MainWindowPort& window_;
};

}  // namespace

void showPeerList(AppState& app, const PeerListServices& services) {
    MainWindowPort& window = services.window;
    if (services.peerWindowOpen()) {
        services.closePeerWindow();
        return;
    }
    if (app.serverList.get().empty()) {
        window.showTip(texts::kServersNotLoadedTip, true);
        return;
    }
    const std::string server = app.selectedServer.get();
    // Any other server's peers are known to the running edge only.
    const bool askEdge = !isMakerServer(server);
    // The service, when given, replaces the check on app.edgeRuns.
    const bool edgeRunning =
        services.edgeRunning ? services.edgeRunning() : app.edgeRuns.currentRuns();
    if (askEdge && !edgeRunning) {
        window.showTip(texts::kNotMakerServerTip, true);
        return;
    }
    std::string groupName = window.text(Control::组名称);
    if (groupName.empty()) {
        window.showTip(texts::kNoGroupNameTip, true);
        return;
    }
    if (!askEdge) {
        // Must be stored before the start below, since queryPeers reads it from there.
        app.peerQueryUrl.set(peerQueryUrl(server, groupName));
    }
    // The look comes before the start: a quick query could otherwise end first and leave the
    // button disabled for good.
    window.setEnabled(Control::图片框4, false);
    window.showBusy(true);
    const auto& start = askEdge ? services.startEdgeQuery : services.startQuery;
    // An empty function counts as a failed start. No query will then end the look, so it is ended
    // here.
    if (!start || !start(std::move(groupName))) {
        endQueryLook(window);
    }
}

namespace {

// The tip for a query's rows, or the rows in PeerWindow.
void showRows(MainWindowPort& window, const ShowPeerWindow& showPeerWindow,
              std::string_view groupName, const std::optional<std::vector<PeerRow>>& rows,
              bool fromEdge) {
    // No value means the query failed; an empty list means it worked and found nobody.
    if (!rows) {
        window.showTip(texts::kPeerQueryFailedTip, true);
    } else if (rows->empty()) {
        window.showTip(
            std::string(texts::kNoPeersTipStart).append(groupName).append(texts::kNoPeersTipEnd),
            true);
    } else {
        showPeerWindow(groupName, *rows, fromEdge);
    }
}

}  // namespace

void queryPeers(AppState& app, const PeerQueryServices& services, std::string_view groupName) {
    MainWindowPort& window = services.window;
    std::lock_guard job(app.jobLock);
    // Goes before the lock does: the look comes back, then jobLock is released.
    QueryBusyLook busy(window);

    HttpRequestCall call;
    call.url = app.peerQueryUrl.get();
    call.cookies = std::string(kPeerQueryCookie);
    call.timeoutSeconds = kPeerQueryTimeoutSeconds;
    showRows(window, services.showPeerWindow, groupName,
             peerRowsFromReply(services.web.fetch(call), services.local), false);
}

EdgeRowsAnswer askRunningEdgeRows(AppState& app, const AskEdge& askEdge) {
    // The shared pointer keeps the run alive while the edge is being asked.
    const std::shared_ptr<const EdgeRun> run = app.edgeRuns.current();
    if (!run || !run->process || !run->process->isRunning()) {
        return {};
    }
    EdgeRowsAnswer answer{.edgeRuns = true, .rows = std::nullopt};
    // Without an answer, edgeRuns stays true and rows stays empty, so queryEdgePeers shows the
    // failure tip and not the one for an ended edge.
    if (ManagementReply reply = askEdge(*run, ManagementAccess::Read, "edges"); reply.answered()) {
        answer.rows = std::move(reply.rows);
    }
    return answer;
}

void queryEdgePeers(AppState& app, const EdgePeerQueryServices& services,
                    std::string_view groupName) {
    MainWindowPort& window = services.window;
    // Taken before the busy guard, so the look ends first and the lock is released last, on the
    // early return too.
    std::lock_guard job(app.jobLock);
    QueryBusyLook busy(window);

    const EdgeRowsAnswer answer = services.edgeRows();
    if (!answer.edgeRuns) {
        window.showTip(texts::kNotMakerServerTip, true);  // the edge ended meanwhile
        return;
    }
    std::optional<std::vector<PeerRow>> rows;
    if (answer.rows) {
        rows = peerRowsFromEdges(*answer.rows, services.local);
    }
    showRows(window, services.showPeerWindow, groupName, rows, true);
}

}  // namespace vextral
