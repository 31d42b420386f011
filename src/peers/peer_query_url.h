#pragma once

#include <string>
#include <string_view>

namespace vextral {

// The supernode's management endpoint that lists the hosts of a group.
inline constexpr std::string_view kPeerQueryPort = "58888";
inline constexpr std::string_view kPeerQueryPath = "/edges?";

// Whether a server entry ("host:port") is one of the maker's supernodes: it holds the maker's
// domain, ignoring the case of ASCII letters.
bool isMakerServer(std::string_view serverEntry);

// The group name as it goes into the query: its UTF-8 bytes, each one outside the unreserved
// characters of RFC 3986 (letters, digits, "-", ".", "_", "~") written as "%" and two capital
// hexadecimal digits. A plain word stays as it is; "&", "#", "/", "?", blanks and Chinese text
// can no longer change the request. `groupName` is GBK.
std::string percentEncodedGroupName(std::string_view groupName);

// "http://" + the entry's host (its text up to the first ":") + ":58888/edges?" + the encoded
// group name.
std::string peerQueryUrl(std::string_view serverEntry, std::string_view groupName);

}  // namespace vextral
