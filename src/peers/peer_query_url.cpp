/*
 * Tells by its domain whether a server entry is the maker's and builds the plain HTTP query for a
 * group's hosts. Only the group name is encoded; the host goes in as it stands.
 */
#include "peers/peer_query_url.h"

#include "text/json_codec.h"
#include "text/text_search.h"

namespace vextral {

bool isMakerServer(std::string_view serverEntry) {
    return containsIgnoringCase(serverEntry, VEXTRAL_MAKER_DOMAIN);
}

std::string percentEncodedGroupName(std::string_view groupName) {
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    const auto unreserved = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '.' || c == '_' || c == '~';
    };
    std::string encoded;
    for (const char c : json::gbkToUtf8(groupName)) {
        if (unreserved(c)) {
            encoded += c;
        } else {
            // Unsigned first: a byte above 0x7F in a signed char would shift to a negative index.
            // 0xE4 becomes "%E4".
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += kHexDigits[byte >> 4];
            encoded += kHexDigits[byte & 0x0F];
        }
    }
    return encoded;
}

std::string peerQueryUrl(std::string_view serverEntry, std::string_view groupName) {
    // Without a ":" find returns npos, and substr then takes the whole entry.
    const std::string_view host = serverEntry.substr(0, serverEntry.find(':'));
    return std::string("http://")
        .append(host)
        .append(":")
        .append(kPeerQueryPort)
        .append(kPeerQueryPath)
        .append(percentEncodedGroupName(groupName));
}

}  // namespace vextral
