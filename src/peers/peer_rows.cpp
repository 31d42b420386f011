#include "peers/peer_rows.h"

#include <algorithm>

#include "core/list_limit.h"
#include "peers/last_seen.h"
#include "peers/peer_texts.h"
#include "text/gbk.h"
#include "text/json_document.h"

namespace vextral {
namespace {

// The text before the first `separator`, all of it when there is none. Neither "/" nor ":" can
// be the trail byte of a GBK character.
std::string textBefore(std::string text, char separator) {
    text.resize(std::min(text.find(separator), text.size()));
    return text;
}

// The row of the host at `path` (an item's path and its dot, or "" for the root object).
PeerRow peerRowAt(const JsonDocument& document, const std::string& path,
                  const LocalTimeSource& local) {
    return {textBefore(document.getText(path + "ip4addr"), '/'), document.getText(path + "macaddr"),
            textBefore(document.getText(path + "sockaddr"), ':'), document.getText(path + "desc"),
            formatLastSeen(document.getText(path + "last_seen"), kTwentyFourHourClock, local)};
}

}  // namespace

std::optional<std::vector<PeerRow>> peerRowsFromReply(std::string_view utf8Reply,
                                                      const LocalTimeSource& local) {
    std::string text = utf8ReplyToGbk(utf8Reply);
    text.resize(std::min(text.find('\0'), text.size()));
    JsonDocument document;
    if (!document.parse(text)) {
        return std::nullopt;
    }
    std::vector<PeerRow> rows;
    const int count = std::min(document.itemCount(), kListEntryLimit);
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        rows.push_back(peerRowAt(document, "[" + std::to_string(i) + "].", local));
    }
    return rows;
}

std::string connectionText(std::string_view mode) {
    if (mode == "p2p") {
        return std::string(texts::kDirectConnection);
    }
    if (mode == "pSp") {
        return std::string(texts::kRelayedConnection);
    }
    return std::string(mode);
}

std::vector<PeerRow> peerRowsFromEdges(const std::vector<JsonDocument>& edges,
                                       const LocalTimeSource& local) {
    std::vector<PeerRow> rows;
    rows.reserve(edges.size());
    for (const JsonDocument& edge : edges) {
        PeerRow row = peerRowAt(edge, "", local);
        row.connection = connectionText(edge.getText("mode"));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace vextral
