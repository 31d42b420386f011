/*
 * Checks the management answers against replies recorded from a real edge, then covers by hand
 * what needs other settings: passwords, ports, peers files and options. State is built in each
 * test and passed straight to the functions, so no socket, process or clock is involved.
 */
#include "fake_edge_management.h"
#include "fake_edge_core.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "text/fixture_files.h"

namespace vextral::fake_edge {
namespace {

// The fake answers as the real edge did, byte for byte, where it knows the same: the recorded
// edge (hostA) knew hostB through the supernode and had registered at its start.
TEST(FakeEdgeManagementTest, AnswersAsTheRealEdgeDid) {
    const nlohmann::json recorded =
        nlohmann::json::parse(testing::readFixture("n2n-3.0-management/edge-replies.json"));
    ManagementState state;
    state.password = "n2n";
    state.community = "ark_lan";
    state.peers = parsePeerEdges("pSp 10.66.0.6/24 16:19:CB:E2:85:00 127.0.0.1:7654 hostB\n");
    // The recorded replies hold their times as text, so the times are fixed here; start, last
    // registration and answer share one second.
    state.startTime = state.lastSuper = state.now = 1797478034;
    int compared = 0;
    for (const nlohmann::json& entry : recorded) {
        const std::string request = entry.at("request");
        if (request.find("edges") == std::string::npos &&
            request.find("communities") == std::string::npos &&
            request.find("timestamps") == std::string::npos &&
            request.find("nosuch") == std::string::npos &&
            request.find("stop") == std::string::npos) {
            continue;  // commands the fake does not know
        }
        SCOPED_TRACE(request);
        const ManagementAnswer answer = answerManagement(request, state);
        // Compares the number, order and line breaks of the datagrams too, which a comparison of
        // parsed JSON would miss.
        EXPECT_EQ(answer.datagrams, entry.at("packets").get<std::vector<std::string>>());
        EXPECT_EQ(answer.stop, request == "w 14:1:n2n stop");
        ++compared;
    }
    // Without this count, a fixture whose requests were all skipped would pass. It must follow
    // when recorded requests the fake knows are added or removed.
    EXPECT_EQ(compared, 7) << "the recorded requests the fake knows";
}

TEST(FakeEdgeManagementTest, PasswordsPortsPeersAndStrangeLines) {
    ManagementState state;
    state.password = "x";
    struct Case {
        const char* request;
        const char* firstDatagram;
        bool stop;
    };
    // In turn: an accepted write, a wrong password before a line feed, a write command sent as a
    // read, a read with no peers to list, and a line that is no request.
    const Case cases[] = {
        {"w 3:1:x stop", "{\"_tag\":\"3\",\"_type\":\"begin\",\"cmd\":\"stop\"}\n", true},
        {"w 3:1:n2n stop\n", "{\"_tag\":\"3\",\"_type\":\"error\",\"error\":\"badauth\"}\n", false},
        {"r 3 stop", "{\"_tag\":\"3\",\"_type\":\"error\",\"error\":\"unknowncmd\"}\n", false},
        {"r 3:1:x edges", "{\"_tag\":\"3\",\"_type\":\"begin\",\"cmd\":\"edges\"}\n", false},
        {"help", "Help for edge management console:\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const ManagementAnswer answer = answerManagement(c.request, state);
        ASSERT_FALSE(answer.datagrams.empty());
        // Only the start is compared, as the help text goes on after its first line.
        EXPECT_TRUE(answer.datagrams[0].starts_with(c.firstDatagram)) << answer.datagrams[0];
        EXPECT_EQ(answer.stop, c.stop);
    }

    EXPECT_EQ(managementPortOf(""), 5644);
    EXPECT_EQ(managementPortOf("5645"), 5645);
    EXPECT_EQ(managementPortOf("0"), std::nullopt);
    EXPECT_EQ(managementPortOf("x"), std::nullopt);

    // The carriage return must not end up in desc, and both the two-word line and the empty ones
    // must be left out.
    const std::vector<PeerEdge> peers = parsePeerEdges(
        "p2p 10.0.0.2/24 02:00:00:00:00:02 127.0.0.1:5000 pc two\r\nbroken line\n\n");
    ASSERT_EQ(peers.size(), 1u);
    EXPECT_EQ(peers[0].mode, "p2p");
    EXPECT_EQ(peers[0].sockaddr, "127.0.0.1:5000");
    EXPECT_EQ(peers[0].desc, "pc two");

    // The port stays text in the parsed options; managementPortOf turns it into a number later.
    const std::vector<std::string> options = {
        "-c", "g", "-l", "h:1", "-t", "5645", "--management-password", "x"};
    const EdgeOptions parsed = parseEdgeOptions(options);
    EXPECT_TRUE(parsed.unknown.empty());
    EXPECT_EQ(parsed.managementPort, "5645");
    EXPECT_EQ(parsed.managementPassword, "x");
}

}  // namespace
}  // namespace vextral::fake_edge
