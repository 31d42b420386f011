#pragma once

// The fake edge's management port, shaped like a real n2n 3.0 edge's replies: one JSON object per
// datagram, "begin", "row"s, "end" or one "error", under the request's tag.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vextral::fake_edge {

// Another edge of the community, as "edges" lists it.
struct PeerEdge {
    std::string mode;     // "p2p" or "pSp"
    std::string ip4addr;  // "10.66.0.6/24"
    std::string macaddr;
    std::string sockaddr;  // "127.0.0.1:7654"
    std::string desc;
};

// A peers file: one peer a line, "mode ip4addr macaddr sockaddr desc" (desc may hold blanks);
// lines with fewer words are left out.
std::vector<PeerEdge> parsePeerEdges(std::string_view text);

// The port the edge listens on for -t's value (5644 when empty); nothing when it cannot be used.
std::optional<std::uint16_t> managementPortOf(std::string_view option);

// What the edge knows when it answers, times in seconds since 1970.
struct ManagementState {
    std::string password;
    std::string community;  // -c
    std::vector<PeerEdge> peers;
    std::int64_t startTime = 0;
    std::int64_t lastSuper = 0;  // 0 until it registered
    std::int64_t now = 0;
    // As an edge built for 32-bit Windows with a 64-bit time_t prints "timestamps": each value
    // read as half of one, so that last_super shows the start's high half.
    bool shiftedTimes = false;
};

struct ManagementAnswer {
    std::vector<std::string> datagrams;
    bool stop = false;  // an accepted "stop": the edge ends gracefully
};

// The answer to one request datagram: "communities", "edges", "timestamps", "stop" (a write),
// "badauth" for a
// wrong password or a write without one, "unknowncmd" for other commands, and the edge's
// human-readable text for a line that is no request.
ManagementAnswer answerManagement(std::string_view request, const ManagementState& state);

}  // namespace vextral::fake_edge
