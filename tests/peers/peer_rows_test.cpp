#include "peers/peer_rows.h"

#include <gtest/gtest.h>

#include "core/list_limit.h"
#include "peers/fixed_zone_time.h"

namespace vextral {
namespace {

std::string describe(const std::optional<std::vector<PeerRow>>& rows) {
    if (!rows) {
        return "no JSON";
    }
    std::string text = std::to_string(rows->size()) + " rows:";
    for (const PeerRow& row : *rows) {
        text += " [" + row.virtualIp + "|" + row.mac + "|" + row.remoteIp + "|" + row.hostName +
                "|" + row.lastSeen + "]";
    }
    return text;
}

TEST(PeerRowsTest, OneRowPerHostWithTheFiveMembersRules) {
    using Rows = std::vector<PeerRow>;
    struct Case {
        const char* reply;
        std::optional<Rows> rows;
    };
    const Case cases[] = {
        {R"([{"ip4addr":"10.0.0.2/24","macaddr":"02:11:22:33:44:55","sockaddr":"203.0.113.7:5000",)"
         R"("desc":"pc-one","last_seen":1700000000},)"
         R"({"ip4addr":"10.0.0.3/24","macaddr":"02:AA:BB:CC:DD:EE","sockaddr":"198.51.100.1:6000",)"
         R"("desc":"pc-two","last_seen":"0000000000"}])",
         Rows{{"10.0.0.2", "02:11:22:33:44:55", "203.0.113.7", "pc-one", "2023-11-15 06:13:20"},
              {"10.0.0.3", "02:AA:BB:CC:DD:EE", "198.51.100.1", "pc-two", "1970-01-01 08:00:00"}}},
        // An address without "/" and one without ":" are shown whole.
        {R"([{"ip4addr":"10.0.0.2","macaddr":"m","sockaddr":"203.0.113.7","desc":"d",)"
         R"("last_seen":""}])",
         Rows{{"10.0.0.2", "m", "203.0.113.7", "d", ""}}},
        // Missing, empty and null members give empty cells.
        {R"([{"macaddr":"m"},{"ip4addr":"","sockaddr":"","desc":null,"last_seen":null}])",
         Rows{{"", "m", "", "", ""}, {"", "", "", "", ""}}},
        // The first separator counts.
        {R"([{"ip4addr":"10.0.0.2/24/x","sockaddr":"[::1]:5000"}])",
         Rows{{"10.0.0.2", "", "[", "", ""}}},
        // UTF-8 text comes in as GBK; a byte-order mark is no part of the JSON.
        {"\xEF\xBB\xBF[{\"desc\":\"\xE5\xB0\x8F\xE6\x98\x8E\xE7\x9A\x84\xE7\x94\xB5\xE8\x84\x91\"}"
         "]",
         Rows{{"", "", "", "小明的电脑", ""}}},
        // No hosts: an empty array, an object, a number.
        {"[]", Rows{}},
        {R"({"ip4addr":"10.0.0.2/24"})", Rows{}},
        {"42", Rows{}},
        // Not JSON: the request failed (empty), an error page, a reply cut off, null.
        {"", std::nullopt},
        {"<html><body>502 Bad Gateway</body></html>", std::nullopt},
        {R"([{"ip4addr":"10.0.0.2/24")", std::nullopt},
        {"null", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Rows> rows = peerRowsFromReply(c.reply, FixedZoneTime(0));
        EXPECT_EQ(rows, c.rows) << c.reply << "\n gave " << describe(rows);
    }
}

TEST(PeerRowsTest, TheReplyEndsAtAZeroByte) {
    const std::string reply("[{\"desc\":\"a\"}]\0garbage", 22);
    const auto rows = peerRowsFromReply(reply, FixedZoneTime(0));
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, (std::vector<PeerRow>{{"", "", "", "a", ""}}));
}

// A reply with more hosts than any group has gives the first kListEntryLimit rows, in order:
// numbered hosts, and the many empty objects an 8 MiB reply can hold.
TEST(PeerRowsTest, ALongReplyGivesItsFirstRowsUpToTheLimit) {
    const std::size_t limit = kListEntryLimit;
    std::string numbered = "[";
    for (std::size_t i = 0; i < limit + 900; ++i)
        numbered.append(i == 0 ? "" : ",").append(R"({"desc":"h)" + std::to_string(i) + "\"}");
    numbered.append("]");
    const auto rows = peerRowsFromReply(numbered, FixedZoneTime(0));
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), limit);
    for (std::size_t i = 0; i < limit; ++i)
        ASSERT_EQ((*rows)[i].hostName, "h" + std::to_string(i));

    std::string empty = "[{}";
    for (int i = 1; i < 300000; ++i)
        empty.append(",{}");
    empty.append("]");
    const auto emptyRows = peerRowsFromReply(empty, FixedZoneTime(0));
    ASSERT_TRUE(emptyRows.has_value());
    EXPECT_EQ(emptyRows->size(), limit);
    EXPECT_EQ(emptyRows->back(), PeerRow{});
}

TEST(PeerRowsTest, LastSeenInMillisecondsUsesTheLocalZone) {
    const auto rows =
        peerRowsFromReply(R"([{"last_seen":1700000000000}])", FixedZoneTime(-300, true));
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().lastSeen, "2023-11-14 17:13:20");
}

}  // namespace
}  // namespace vextral
