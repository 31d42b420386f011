#include "peers/peer_list.h"

#include <mutex>

#include "core/app_state.h"
#include "http/http_request_client.h"
#include "peers/peer_query_url.h"
#include "peers/peer_texts.h"
#include "ui/main_window_port.h"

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
    explicit QueryBusyLook(MainWindowPort& window) : window_(window) {}
    ~QueryBusyLook() { endQueryLook(window_); }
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
    if (!isMakerServer(server)) {
        window.showTip(texts::kNotMakerServerTip, true);
        return;
    }
    std::string groupName = window.text(Control::组名称);
    if (groupName.empty()) {
        window.showTip(texts::kNoGroupNameTip, true);
        return;
    }
    app.peerQueryUrl.set(peerQueryUrl(server, groupName));
    window.setEnabled(Control::图片框4, false);
    window.showBusy(true);
    if (!services.startQuery(std::move(groupName))) {
        endQueryLook(window);
    }
}

void queryPeers(AppState& app, const PeerQueryServices& services, std::string_view groupName) {
    MainWindowPort& window = services.window;
    std::lock_guard job(app.jobLock);
    // Goes before the lock does: the look comes back, then jobLock is released.
    QueryBusyLook busy(window);

    HttpRequestCall call;
    call.url = app.peerQueryUrl.get();
    call.cookies = std::string(kPeerQueryCookie);
    call.timeoutSeconds = kPeerQueryTimeoutSeconds;
    const std::optional<std::vector<PeerRow>> rows =
        peerRowsFromReply(services.web.fetch(call), services.local);
    if (!rows) {
        window.showTip(texts::kPeerQueryFailedTip, true);
    } else if (rows->empty()) {
        window.showTip(
            std::string(texts::kNoPeersTipStart).append(groupName).append(texts::kNoPeersTipEnd),
            true);
    } else {
        services.showPeerWindow(groupName, *rows);
    }
}

}  // namespace vextral
