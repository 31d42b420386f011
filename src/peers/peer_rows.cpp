#include "peers/peer_rows.h"

#include <algorithm>

#include "core/list_limit.h"
#include "peers/last_seen.h"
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
        const std::string item = "[" + std::to_string(i) + "].";
        rows.push_back(
            {textBefore(document.getText(item + "ip4addr"), '/'),
             document.getText(item + "macaddr"),
             textBefore(document.getText(item + "sockaddr"), ':'), document.getText(item + "desc"),
             formatLastSeen(document.getText(item + "last_seen"), kTwentyFourHourClock, local)});
    }
    return rows;
}

}  // namespace vextral
