#pragma once

#include <optional>
#include <string_view>

#include "peers/peer_list.h"
#include "run_core/core_message.h"

namespace vextral {

// The service's answer to the window's PeerRows: whether an edge runs, and the rows of its
// "edges" reply when it answered, one JSON object a line.
CoreMessage encodePeerRowsReply(const EdgeRowsAnswer& answer);
// Nothing when the payload is no such answer (an unknown first line, a row that is no object).
std::optional<EdgeRowsAnswer> decodePeerRowsReply(std::string_view payload);

}  // namespace vextral
