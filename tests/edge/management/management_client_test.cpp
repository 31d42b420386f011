/*
 * Tests the management client from the parsing of replies up to whole questions. Datagrams go
 * through a ManagementReplyCollector, which turns them into one outcome with rows; options become
 * a port and password, and those become a request line or none. The client tests join these steps
 * over ScriptedPort, a channel without a socket that logs what is sent and hands back queued
 * receipts. The small packet builders are shared by the collector tests and the scripted port, and
 * tagOf lets a scripted answer carry the tag the client chose. A port must be arranged before the
 * client asks, since its queue is read during the ask.
 */
#include "edge/management/management_client.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/edge_runs.h"
#include "core/list_limit.h"
#include "text/fixture_files.h"

namespace vextral {
namespace {

using Receipt = ManagementChannel::Receipt;

// The tag of a request line: its second word, up to a colon.
std::string tagOf(const std::string& request) {
    // For "r 7:1:wrong edges" the start is 2 and the colon at 3 ends the tag, giving "7"; for "r 1
    // edges" the blank at 3 ends it, giving "1".
    const std::size_t start = request.find(' ') + 1;
    return request.substr(start, request.find_first_of(": ", start) - start);
}

// Feeds the datagrams in the given order, each as its own take(), because the borders between
// datagrams matter to the result: a row cut in two is lost, and two objects in one datagram are
// not read.
ManagementReply collect(const std::string& tag, const std::vector<std::string>& datagrams) {
    ManagementReplyCollector collector(tag);
    for (const std::string& datagram : datagrams) {
        collector.take(datagram);
    }
    // finish() is called on an rvalue: the collector is used up by it and must take nothing
    // afterwards.
    return std::move(collector).finish();
}

// Every reply a real n2n 3.0 edge gave, packet by packet.
TEST(ManagementReplyTest, TakesTheRealEdgesReplies) {
    // An array of entries with "request" and "packets". Its order matters too: the checks after
    // the loop fetch entries 0 and 4 by position and expect them to carry the tags 1 and 5.
    const nlohmann::json recorded =
        nlohmann::json::parse(testing::readFixture("n2n-3.0-management/edge-replies.json"));
    struct Expected {
        ManagementOutcome outcome;
        std::size_t rows;
    };
    // Keyed by the whole request line. Requests without a password differ by access: the read "r 1
    // edges" is answered, while "w 13 stop" gets BadAuth. A wrong password fails a read as well,
    // as request 7 shows.
    const std::map<std::string, Expected> expected = {
        {"r 1 edges", {ManagementOutcome::Answered, 1}},
        {"r 2 supernodes", {ManagementOutcome::Answered, 1}},
        {"r 3 help", {ManagementOutcome::Answered, 9}},
        {"r 4 communities", {ManagementOutcome::Answered, 1}},
        {"r 5 timestamps", {ManagementOutcome::Answered, 1}},
        {"r 6 packetstats", {ManagementOutcome::Answered, 4}},
        {"r 7:1:wrong edges", {ManagementOutcome::BadAuth, 0}},
        {"r 9 nosuch", {ManagementOutcome::UnknownCommand, 0}},
        {"w 13 stop", {ManagementOutcome::BadAuth, 0}},
        {"w 14:1:n2n stop", {ManagementOutcome::Answered, 1}},
    };
    // Guards against a fixture that grew or shrank without this table; a request the table does
    // not know makes expected.at() throw in the loop.
    ASSERT_EQ(recorded.size(), expected.size());
    for (const nlohmann::json& entry : recorded) {
        const std::string request = entry.at("request");
        SCOPED_TRACE(request);
        const ManagementReply reply =
            collect(tagOf(request), entry.at("packets").get<std::vector<std::string>>());
        const Expected& wanted = expected.at(request);
        EXPECT_EQ(reply.outcome, wanted.outcome);
        EXPECT_EQ(reply.rows.size(), wanted.rows);
        EXPECT_FALSE(reply.rowsCapped);
    }
    // The row with line breaks between its members reads whole.
    const ManagementReply edges = collect("1", recorded.at(0).at("packets"));
    // Must stop the test here on a wrong count, as the lines below index rows[0] without a check.
    ASSERT_EQ(edges.rows.size(), 1u);
    EXPECT_EQ(edges.rows[0].getText("mode"), "pSp");
    EXPECT_EQ(edges.rows[0].getText("ip4addr"), "10.66.0.6/24");
    EXPECT_EQ(edges.rows[0].getText("desc"), "hostB");
    EXPECT_EQ(edges.rows[0].getText("last_seen"), "1797478034");
    const ManagementReply timestamps = collect("5", recorded.at(4).at("packets"));
    EXPECT_EQ(timestamps.rows.at(0).getText("last_super"), "1797478034");
}

// The members are pasted in as raw JSON, so a caller has to bring its own quotes and escapes. The
// line break at the end is part of the datagram and counts in its size.
std::string packet(const std::string& tag, const std::string& members) {
    return "{\"_tag\":\"" + tag + "\"," + members + "}\n";
}
std::string begin(const std::string& tag) {
    return packet(tag, "\"_type\":\"begin\",\"cmd\":\"edges\"");
}
// The description is not escaped: a quote or backslash in it would make the datagram invalid JSON.
std::string row(const std::string& tag, const std::string& desc) {
    return packet(tag, "\"_type\":\"row\",\"mode\":\"p2p\",\"desc\":\"" + desc + "\"");
}
std::string end(const std::string& tag) {
    return packet(tag, "\"_type\":\"end\"");
}

TEST(ManagementReplyTest, KeepsToItsTagAndTellsEveryFailureApart) {
    const std::string kHumanText =
        "Help for edge management console:\n\thelp            Show this "
        "help message\n";
    // The last two members default to empty, so a case that leaves them out still asserts that no
    // rows and no error text came back.
    struct Case {
        const char* name;
        std::vector<std::string> datagrams;
        ManagementOutcome outcome;
        std::vector<std::string> descs{};
        std::string error{};
    };
    // Each datagram is parsed alone: neither half of the cut row reads as JSON, so only "b"
    // survives, yet the end still makes it Answered. Valid JSON that is no object, such as [1,2],
    // counts as NotJson, while a proper reply under tag 8 leaves tag 7 with NoAnswer. A lost end
    // keeps the rows so far, but an error drops them: "a" is gone once "busy" arrives. Nothing
    // after the end is added, hence no "late".
    const Case cases[] = {
        {"interleaved tags",
         {begin("8"), begin("7"), row("8", "other"), row("7", "a"), end("8"), row("7", "b"),
          end("7"), row("7", "late")},
         ManagementOutcome::Answered,
         {"a", "b"}},
        {"a tag given as a number",
         {begin("7"), "{\"_tag\":7,\"_type\":\"end\"}"},
         ManagementOutcome::Answered},
        {"a lost end", {begin("7"), row("7", "a")}, ManagementOutcome::CutShort, {"a"}},
        {"line breaks at odd places in a row",
         {begin("7"),
          "{\n\"_tag\"\n:\r\n\"7\",\"_type\":\"row\",\n\"mode\"\n:\"p2p\",\"desc\":\"a\"\n\n}",
          end("7")},
         ManagementOutcome::Answered,
         {"a"}},
        {"a row cut into two datagrams",
         {begin("7"), "{\"_tag\":\"7\",\"_type\":\"row\",\"mo", "de\":\"p2p\",\"desc\":\"a\"}",
          row("7", "b"), end("7")},
         ManagementOutcome::Answered,
         {"b"}},
        {"an error reply",
         {packet("7", "\"_type\":\"error\",\"error\":\"badauth\"")},
         ManagementOutcome::BadAuth,
         {},
         "badauth"},
        {"an unknown command",
         {packet("7", "\"_type\":\"error\",\"error\":\"unknowncmd\"")},
         ManagementOutcome::UnknownCommand,
         {},
         "unknowncmd"},
        {"another error after rows",
         {begin("7"), row("7", "a"), packet("7", "\"_type\":\"error\",\"error\":\"busy\"")},
         ManagementOutcome::OtherError,
         {},
         "busy"},
        {"human-readable text", {kHumanText, "\n", "[1,2]", "\"7\""}, ManagementOutcome::NotJson},
        {"text and then the reply",
         {kHumanText, begin("7"), row("7", "a"), end("7")},
         ManagementOutcome::Answered,
         {"a"}},
        {"another request's reply only", {begin("8"), end("8")}, ManagementOutcome::NoAnswer},
        {"two objects in one datagram", {begin("7") + end("7")}, ManagementOutcome::NotJson},
        {"nothing", {}, ManagementOutcome::NoAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ManagementReply reply = collect("7", c.datagrams);
        EXPECT_EQ(reply.outcome, c.outcome);
        // Compares the descriptions as a list, so the order of arrival is checked along with the
        // content.
        std::vector<std::string> descs;
        for (const JsonDocument& row : reply.rows) {
            descs.push_back(row.getText("desc"));
        }
        EXPECT_EQ(descs, c.descs);
        EXPECT_EQ(reply.error, c.error);
    }
}

TEST(ManagementReplyTest, KeepsTheFirstRowsUpToTheLimitsAndStillEnds) {
    ManagementReplyCollector many("7");
    many.take(begin("7"));
    // Ten rows more than the limit, numbered from 0, so that the descriptions tell which ones were
    // kept.
    for (int i = 0; i < kListEntryLimit + 10; ++i) {
        many.take(row("7", std::to_string(i)));
    }
    // The end comes after rows that were turned away; it must still be noticed, or the outcome
    // would be CutShort.
    many.take(end("7"));
    const ManagementReply capped = std::move(many).finish();
    EXPECT_EQ(capped.outcome, ManagementOutcome::Answered);
    ASSERT_EQ(capped.rows.size(), static_cast<std::size_t>(kListEntryLimit));
    // The last number kept is one below the limit, which shows that later rows are dropped rather
    // than pushing out earlier ones.
    EXPECT_EQ(capped.rows.back().getText("desc"), std::to_string(kListEntryLimit - 1));
    EXPECT_TRUE(capped.rowsCapped);

    // Large rows stop at the byte limit, long before the row limit.
    ManagementReplyCollector large("7");
    // With the 50 characters around it each datagram is 60050 bytes, so the hundred rows offer
    // 6005000 bytes, which has to exceed the byte limit for the cap to show.
    const std::string wide(60000, 'x');
    for (int i = 0; i < 100; ++i) {
        large.take(row("7", wide));
    }
    large.take(end("7"));
    const ManagementReply bounded = std::move(large).finish();
    EXPECT_EQ(bounded.outcome, ManagementOutcome::Answered);
    // The whole number of datagrams that fit under the limit: the division rounds down because a
    // row that would pass the limit is left out entirely.
    EXPECT_EQ(bounded.rows.size(),
              ManagementReplyCollector::kRowBytesLimit / row("7", wide).size());
    EXPECT_TRUE(bounded.rowsCapped);
}

// The edge's own reading of its options (getopt_long with its option table, "-t" through atoi
// into an int that binding cuts to 16 bits), row by row.
TEST(ManagementRequestTest, PortAndPasswordAreReadAsTheEdgeReadsThem) {
    struct Case {
        const char* options;
        // Port, password and a last value that is true in the rows where the options themselves
        // give a password, even an empty one. It stays false where "--management-password" ends
        // the line without a value.
        ManagementTarget target;
    };
    // Worked ports: 70000 - 65536 = 4464, and -1 becomes 65535. 99999999999 is first held at the
    // largest int, 2147483647, whose low 16 bits are 65535. A "-t" with no value keeps the default
    // 5644, whereas "-t port" reads as 0. "-k" swallows the "-t" after it as its value, so 5650 is
    // a stray word; "-S" takes only what is attached to it, so "-S -t 5650" still sets the port.
    // Where reading ends early, values read before that point stand.
    const Case cases[] = {
        {"", {5644, "n2n"}},
        {"-r -v", {5644, "n2n"}},
        {"-r -t 5645", {5645, "n2n"}},
        {"-t5646 -r", {5646, "n2n"}},
        {"-t 5645 -t 6000", {6000, "n2n"}},
        // atoi: blanks, a sign, digits up to the first other character; an int cut to 16 bits
        {"-t 5645x", {5645, "n2n"}},
        {"-t +5645", {5645, "n2n"}},
        {"-t \" 5645\"", {5645, "n2n"}},
        {"-t 70000", {4464, "n2n"}},
        {"-t -1", {65535, "n2n"}},
        {"-t 99999999999", {65535, "n2n"}},
        {"-t 0", {0, "n2n"}},
        {"-t port", {0, "n2n"}},
        {"-t", {5644, "n2n"}},
        // grouped short options, and what takes an argument
        {"-rvt5650", {5650, "n2n"}},
        {"-rvt 5650", {5650, "n2n"}},
        {"-rS1t5650", {5644, "n2n"}},
        {"-S -t 5650", {5650, "n2n"}},
        {"-k -t 5650", {5644, "n2n"}},
        {"-x 0 -t 5650", {5650, "n2n"}},
        // a word that is no option is passed over; "--" ends the options
        {"-r extra -t 5650", {5650, "n2n"}},
        {"-S 1 -t 5650", {5650, "n2n"}},
        {"-r - -t 5650", {5650, "n2n"}},
        {"-r -- -t 5650", {5644, "n2n"}},
        // an unknown option ends them: "-T" is the Linux edge's alone
        {"-T 1 -t 5650", {5644, "n2n"}},
        {"-Q -t 5650", {5644, "n2n"}},
        {"-t 5650 -T 1 -t 6000", {5650, "n2n"}},
        // long options, whole or shortened
        {"--verbose -t 5650", {5650, "n2n"}},
        {"--community -t 5650", {5644, "n2n"}},
        {"--community=g -t 5650", {5650, "n2n"}},
        {"--help=x -t 5650", {5644, "n2n"}},
        {"--e x -t 5650", {5644, "n2n"}},
        {"--management-password x", {5644, "x", true}},
        {"--management-password=secret -t 7000", {7000, "secret", true}},
        {"--management-password \"two words\"", {5644, "two words", true}},
        {"--management-password a --manag b", {5644, "b", true}},
        {"--management-password=", {5644, "", true}},
        {"-k key --management-password", {5644, "n2n"}},
        {"-r x --management-password y", {5644, "y", true}},
        {"--management-password a --bogus --management-password b", {5644, "a", true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        EXPECT_EQ(managementTarget(c.options), c.target);
    }
}

TEST(ManagementRequestTest, ALineGoesOnlyWhenTheEdgeReadsItWhole) {
    using enum ManagementAccess;
    // No value in `line` means that the request must not be sent at all.
    struct Case {
        ManagementAccess access;
        const char* tag;
        std::string password;
        const char* command;
        std::optional<std::string> line;
    };
    // The line is access letter, tag, 1, password and command, parted by colons and blanks, so a
    // blank or colon inside a field would shift the ones after it. The length has an edge as well:
    // with 67 password characters the line is 7 + 67 + 5 = 79 long and goes out; with 68 it would
    // be 80 and is refused.
    const Case cases[] = {
        {Read, "12", "n2n", "edges", "r 12:1:n2n edges"},
        {Read, "12", "k3Yq9", "timestamps", "r 12:1:k3Yq9 timestamps"},
        {Read, "12", "two words", "timestamps", std::nullopt},
        {Read, "12", "", "timestamps", std::nullopt},
        {Write, "13", "n2n", "stop", "w 13:1:n2n stop"},
        {Write, "13", "x", "stop", "w 13:1:x stop"},
        {Write, "13", "two words", "stop", std::nullopt},
        {Write, "13", "a:b", "stop", std::nullopt},
        {Write, "13", "", "stop", std::nullopt},
        {Read, "1:2", "n2n", "edges", std::nullopt},
        {Read, "", "n2n", "edges", std::nullopt},
        {Read, "12", "n2n", "edges\nstop", std::nullopt},
        {Write, "13", std::string(67, 'p'), "stop", "w 13:1:" + std::string(67, 'p') + " stop"},
        {Write, "13", std::string(68, 'p'), "stop", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + std::string(" ") + c.password);
        EXPECT_EQ(managementRequestLine(c.access, c.tag, c.password, c.command), c.line);
    }
}

// A channel that a test scripts: what it was sent, and what it receives in order.
struct ScriptedPort {
    // One entry for each send: the port the channel was opened for and the line, logged even when
    // the send is set to fail.
    std::vector<std::pair<std::uint16_t, std::string>> sent;
    std::deque<std::pair<Receipt, std::string>> receipts;  // then TimeUp
    // When false the opener returns a null channel, as if no socket could be had.
    bool opens = true;
    bool sends = true;
    // Answers with the sent request's tag: rows of these descriptions, then end.
    std::vector<std::string> answerRows;
    // Needed where the client picks the tag itself: the reply is built at the moment of sending,
    // from the tag in the request, instead of being queued beforehand.
    bool answer = false;

    // The returned function keeps a pointer to this object, and its channels a reference, so the
    // ScriptedPort must outlive the client and stay where it is.
    ManagementChannelOpener opener() {
        return [this](std::uint16_t port, int timeLimitMs) -> std::unique_ptr<ManagementChannel> {
            EXPECT_EQ(timeLimitMs, kManagementTimeLimitMs);
            if (!opens) {
                return nullptr;
            }
            return std::make_unique<Channel>(*this, port);
        };
    }

    class Channel final : public ManagementChannel {
      public:
        Channel(ScriptedPort& port, std::uint16_t number) : port_(port), number_(number) {}
        bool send(std::string_view datagram) override {
            // Copied into a string, since the view need not stay valid after the call.
            port_.sent.emplace_back(number_, std::string(datagram));
            if (port_.answer) {
                const std::string tag = tagOf(std::string(datagram));
                // Queued behind whatever the test arranged earlier, so arranged receipts are
                // received first.
                port_.receipts.emplace_back(Receipt::Datagram, begin(tag));
                for (const std::string& desc : port_.answerRows) {
                    port_.receipts.emplace_back(Receipt::Datagram, row(tag, desc));
                }
                port_.receipts.emplace_back(Receipt::Datagram, end(tag));
            }
            return port_.sends;
        }
        Receipt receive(std::string& datagram) override {
            // An empty queue stands for the time limit running out, but returns at once, so the
            // tests of silence do not wait. The caller's datagram is left untouched.
            if (port_.receipts.empty()) {
                return Receipt::TimeUp;
            }
            // Takes a copy: the front element is destroyed by pop_front() on the next line, and a
            // reference to it would dangle.
            auto [receipt, text] = port_.receipts.front();
            port_.receipts.pop_front();
            datagram = text;
            return receipt;
        }

      private:
        ScriptedPort& port_;
        std::uint16_t number_;
    };
};

EdgeRun runWith(std::string extraParams, std::string managementPassword) {
    EdgeRun run;
    run.extraParams = std::move(extraParams);
    run.managementPassword = std::move(managementPassword);
    return run;
}

// Reads carry the password too: the answer proves that the edge is the run's own.
TEST(ManagementClientTest, AsksThePortOfTheOptionsWithTheRunsPasswordUnderAFreshTagEachTime) {
    ScriptedPort port;
    port.answer = true;
    port.answerRows = {"hostB"};
    // 41 is the first tag; each ask takes the next number, so the three questions below go out
    // under 41, 42 and 43.
    ManagementClient client(port.opener(), 41);
    const ManagementReply edges =
        client.ask(runWith("-r -t 5645", "Run0wn"), ManagementAccess::Read, "edges");
    EXPECT_EQ(edges.outcome, ManagementOutcome::Answered);
    ASSERT_EQ(edges.rows.size(), 1u);
    EXPECT_EQ(edges.rows[0].getText("desc"), "hostB");
    // The user's own password wins over the run's; without either the edge keeps n2n's.
    EXPECT_TRUE(
        client.ask(runWith("--management-password x", "Run0wn"), ManagementAccess::Write, "stop")
            .answered());
    EXPECT_TRUE(client.ask(runWith("-r", ""), ManagementAccess::Read, "timestamps").answered());
    // The second and third runs name no port and go to 5644. The run's "Run0wn" appears only in
    // the first line: the second takes "x" from the options, and the third has neither and falls
    // back to "n2n".
    const std::vector<std::pair<std::uint16_t, std::string>> expected = {
        {5645, "r 41:1:Run0wn edges"}, {5644, "w 42:1:x stop"}, {5644, "r 43:1:n2n timestamps"}};
    EXPECT_EQ(port.sent, expected);
}

TEST(ManagementClientTest, EveryFailureIsOneResult) {
    struct Case {
        const char* name;
        // Sets up the port before the client exists; an empty function leaves it working but mute.
        std::function<void(ScriptedPort&)> arrange;
        std::string options;
        ManagementOutcome outcome;
    };
    // The last two cases arrange the same mute port as "silence", which gives NoAnswer, so their
    // NotSent comes from the options alone: a colon in the password allows no request line, and
    // port 0 is no port to send to.
    const Case cases[] = {
        {"nothing listens", [](ScriptedPort& p) { p.receipts.emplace_back(Receipt::Refused, ""); },
         "", ManagementOutcome::NotListening},
        {"silence", [](ScriptedPort&) {}, "", ManagementOutcome::NoAnswer},
        {"a stranger's text",
         [](ScriptedPort& p) { p.receipts.emplace_back(Receipt::Datagram, "hello"); }, "",
         ManagementOutcome::NotJson},
        {"a refused password",
         [](ScriptedPort& p) {
             // The tag is written out as "1" because the client below starts counting there; under
             // another tag this error would be ignored as someone else's reply.
             p.receipts.emplace_back(Receipt::Datagram,
                                     packet("1", "\"_type\":\"error\",\"error\":\"badauth\""));
         },
         "", ManagementOutcome::BadAuth},
        {"no socket", [](ScriptedPort& p) { p.opens = false; }, "", ManagementOutcome::NotSent},
        {"a failed send", [](ScriptedPort& p) { p.sends = false; }, "", ManagementOutcome::NotSent},
        {"a password the line cannot carry", [](ScriptedPort&) {}, "--management-password a:b",
         ManagementOutcome::NotSent},
        {"a port the system picked", [](ScriptedPort&) {}, "-t 0", ManagementOutcome::NotSent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new port and client for each case, so that no receipt is left over and the first tag
        // is 1 again.
        ScriptedPort port;
        c.arrange(port);
        ManagementClient client(port.opener(), 1);
        EXPECT_EQ(client.ask(runWith(c.options, "Run0wn"), ManagementAccess::Write, "stop").outcome,
                  c.outcome);
    }
}

}  // namespace
}  // namespace vextral
