/*
 * Checks two functions through tables of cases: one builds the address of the peer list query from
 * a server entry and a group name, the other tells whether an entry names a server of the maker.
 * The expected addresses keep only the host of the entry, put port 58888 after it and carry the
 * group name as the bare query string. The maker's domain and hosts come from macros, so the
 * second table follows whatever values the build gives them.
 */
#include "peers/peer_query_url.h"

#include <gtest/gtest.h>

namespace vextral {
namespace {

TEST(PeerQueryUrlTest, TheHostOfTheEntryPort58888AndTheGroupName) {
    struct Case {
        const char* server;
        const char* group;
        const char* url;
    };
    const Case cases[] = {
        // A plain word goes as it is.
        {"sn1.example.com:7654", "ark_lan", "http://sn1.example.com:58888/edges?ark_lan"},
        {"sn1.example.com:7654", "A-Z.0~9", "http://sn1.example.com:58888/edges?A-Z.0~9"},
        {"sn1.example.com", "lan", "http://sn1.example.com:58888/edges?lan"},  // no port
        {"sn1.example.com:7654:1", "lan", "http://sn1.example.com:58888/edges?lan"},
        // What would change the request is encoded, Chinese text as its UTF-8 bytes.
        {"sn1.example.com:7654", "a&b=c", "http://sn1.example.com:58888/edges?a%26b%3Dc"},
        {"sn1.example.com:7654", "x#y", "http://sn1.example.com:58888/edges?x%23y"},
        {"sn1.example.com:7654", "../admin?x", "http://sn1.example.com:58888/edges?..%2Fadmin%3Fx"},
        {"sn1.example.com:7654", "my lan\r\nX: 1",
         "http://sn1.example.com:58888/edges?my%20lan%0D%0AX%3A%201"},
        {"sn1.example.com:7654", "小组", "http://sn1.example.com:58888/edges?%E5%B0%8F%E7%BB%84"},
        {"sn1.example.com:7654", "100%+", "http://sn1.example.com:58888/edges?100%25%2B"},
    };
    for (const Case& c : cases) {
        // The group is printed on failure because the server entry is the same in most rows.
        EXPECT_EQ(peerQueryUrl(c.server, c.group), c.url) << c.group;
    }
}

TEST(PeerQueryUrlTest, OnlyServersThatHoldTheMakersDomainIgnoringCase) {
    const std::string domain = VEXTRAL_MAKER_DOMAIN;
    std::string upper = domain;
    for (char& c : upper) {
        // Shifts only a to z, so dots, digits and hyphens of the domain stay as they are and the
        // upper-case entry differs in nothing but case.
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    struct Case {
        std::string server;
        bool accepted;
    };
    const Case cases[] = {
        {VEXTRAL_SUPERNODE_HOST_1 + std::string(":7654"), true},
        {VEXTRAL_SUPERNODE_HOST_2 + std::string(":7654"), true},
        {"paid." + domain + ":9000", true},
        {"PAID." + upper + ":9000", true},
        {"n2n.other.net:7654", false},
        {domain.substr(1) + ":7654", false},  // part of the domain only
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isMakerServer(c.server), c.accepted) << c.server;
    }
}

}  // namespace
}  // namespace vextral
