#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vextral {

// Where the n2n 3.0 edge answers management requests, and its password: UDP 127.0.0.1:5644 and
// "n2n" unless its options say otherwise. A request that carries a password is answered only when
// it is the edge's ("badauth" otherwise, reads too), so a request with the run's own password
// reaches that run's edge and no other program on the port.
inline constexpr std::uint16_t kDefaultManagementPort = 5644;
inline constexpr std::string_view kDefaultManagementPassword = "n2n";
// The edge reads a request into 80 bytes, the last of which ends the text: longer lines are cut.
inline constexpr std::size_t kLongestManagementRequest = 79;

struct ManagementTarget {
    // 0: the edge binds a port the system picks, which the launcher cannot know.
    std::uint16_t port = kDefaultManagementPort;
    std::string password{kDefaultManagementPassword};
    // The options name the password (else the edge keeps its default, or the launcher gives it
    // the run's own).
    bool passwordGiven = false;

    bool operator==(const ManagementTarget&) const = default;
};

// The port and password of an edge started with these extra options, read as the edge reads
// its options (see readEdgeOptions): the last "-t" and "--management-password" count. The edge
// takes the port with C's atoi ("5645x" and "+5645" give 5645, "port" gives 0) and binds it
// modulo 65536.
ManagementTarget managementTarget(std::string_view extraParams);

// A read ("r") or a write ("w"); the launcher sends its password with both.
enum class ManagementAccess { Read, Write };

// The request line "r TAG:1:PASSWORD command" or "w TAG:1:PASSWORD command". Nothing when the
// line would not reach the edge whole: longer than kLongestManagementRequest, an empty password,
// or a tag, password or command that holds a blank, a line break or (tag and password) a colon,
// which would split it differently.
std::optional<std::string> managementRequestLine(ManagementAccess access, std::string_view tag,
                                                 std::string_view password,
                                                 std::string_view command);

}  // namespace vextral
