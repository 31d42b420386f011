#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vextral {

class JsonDocument;
class LocalTimeSource;

// One row of 用户列表框, its cells in column order.
struct PeerRow {
    std::string virtualIp;  // "ip4addr" up to its first "/"
    std::string mac;        // "macaddr"
    std::string remoteIp;   // "sockaddr" up to its first ":"
    std::string hostName;   // "desc"
    std::string lastSeen;   // "last_seen" through formatLastSeen, 24-hour clock
    // How the host is reached, for rows from the edge: "直连" (mode "p2p"), "中转" ("pSp").
    std::string connection{};

    bool operator==(const PeerRow&) const = default;
};

// The rows of a peer endpoint's reply (UTF-8, read up to a zero byte): one per item of the JSON
// array, in array order, for at most the first kListEntryLimit items; an empty or missing member
// gives an empty cell. Nothing when the reply
// is not JSON (also an empty reply: the request failed); no rows for anything that is no array
// or an empty one.
std::optional<std::vector<PeerRow>> peerRowsFromReply(std::string_view utf8Reply,
                                                      const LocalTimeSource& local);

}  // namespace vextral

namespace vextral {

// "直连" for the edge's mode "p2p", "中转" for "pSp", any other mode as it is.
std::string connectionText(std::string_view mode);

// The rows of the edge's "edges" reply, one per row object in order, with the same cells as the
// endpoint's rows and the connection.
std::vector<PeerRow> peerRowsFromEdges(const std::vector<JsonDocument>& edges,
                                       const LocalTimeSource& local);

}  // namespace vextral
