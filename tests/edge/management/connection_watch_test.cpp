#include "edge/management/connection_watch.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "edge/output/edge_output_lines.h"
#include "main_window_port/run_status_texts.h"
#include "support/fake_held_process.h"
#include "support/fake_main_window.h"

namespace vextral {
namespace {

const std::string kConnecting(texts::kStatusConnecting);
const std::string kFailed(texts::kStatusConnectFailed);
const std::string kConnected(texts::kStatusConnected);

// What the edge prints at its first registration and at every loss of its supernode.
const std::string kRegisteredLine =
    "18/Dec/2026 10:00:00 [edge_utils.c:2730] [OK] edge <<< "
    "================ >>> supernode\r\n";
const std::string kLostLine =
    "18/Dec/2026 10:00:40 [edge_utils.c:1541] WARNING: supernode not "
    "responding, now trying [127.0.0.1:7654]\r\n";

// One poll of the watch: what the edge printed since the last one, its answer to "timestamps"
// (its last_super, or no answer), and the status the window shows after the poll.
struct Poll {
    std::string output;
    std::optional<std::int64_t> lastSuper;
    std::string status;
};

struct Watch {
    AppState app;
    FakeMainWindow window;
    EdgeOutputLines output{window};
    std::shared_ptr<FakeHeldProcess> edge = std::make_shared<FakeHeldProcess>(4711);
    std::shared_ptr<const EdgeRun> run = app.edgeRuns.begin(edge, nullptr, "-t 5645");
    std::vector<Poll> polls;
    std::size_t asked = 0;
    std::vector<int> waits;
    // The status after each poll.
    std::vector<std::string> statuses;
    // Runs as each question is asked, as what happens meanwhile on other threads.
    std::function<void()> whileAsked;

    Watch() { window.setText(Control::运行状态标签, kConnecting); }

    ManagementReply answer(const EdgeRun& asking, ManagementAccess access,
                           std::string_view command) {
        EXPECT_EQ(asking.number, run->number);
        EXPECT_EQ(access, ManagementAccess::Read);
        EXPECT_EQ(command, "timestamps");
        if (whileAsked) {
            whileAsked();
        }
        ManagementReply reply;
        const Poll& poll = polls.at(asked++);
        output.processOutputPiece(poll.output);
        if (poll.lastSuper) {
            reply.outcome = ManagementOutcome::Answered;
            JsonDocument row;
            row.parse(R"({"_tag":"1","_type":"row","start_time":1797478034,"last_super":)" +
                      std::to_string(*poll.lastSuper) + R"(,"last_p2p":0})");
            reply.rows.push_back(std::move(row));
        }
        return reply;
    }

    void watch() {
        watchConnection(
            app,
            {window,
             [this](const EdgeRun& asking, ManagementAccess access, std::string_view command) {
                 return answer(asking, access, command);
             },
             [this](int milliseconds) {
                 if (asked > 0) {
                     statuses.push_back(window.text(Control::运行状态标签));
                 }
                 if (asked == polls.size()) {
                     edge->running = false;  // the edge is stopped
                 }
                 waits.push_back(milliseconds);
                 return milliseconds;
             }},
            *run);
    }
};

TEST(ConnectionWatchTest, TheStatusFollowsTheEdgesRegistrationsAllRunLong) {
    struct Case {
        const char* name;
        std::vector<Poll> polls;
    };
    const Case cases[] = {
        {"registered on the output, lost, registered again without a word",
         {{kRegisteredLine, 1000, kConnected},
          {"", 1000, kConnected},
          {kLostLine, 1000, kFailed},
          {"", std::nullopt, kFailed},
          {"", 1000, kFailed},
          {"", 1030, kConnected},
          {"", 1030, kConnected}}},
        {"a failure stands while no newer registration does",
         {{kRegisteredLine, 1000, kConnected},
          {kLostLine, 1000, kFailed},
          {"", 1000, kFailed},
          {"", std::nullopt, kFailed}}},
        // The registration the watch first sees may be the one that was lost.
        {"the failure came before the first answer",
         {{kRegisteredLine + kLostLine, 1000, kFailed},
          {"", 1000, kFailed},
          {"", 1020, kConnected}}},
        {"lost twice, back twice",
         {{kRegisteredLine, 1000, kConnected},
          {kLostLine, 1000, kFailed},
          {"", 1025, kConnected},
          {kLostLine, 1025, kFailed},
          {"", 1025, kFailed},
          {"", 1080, kConnected}}},
        {"registered with no word on the output", {{"", 1000, kConnected}}},
        // An edge waiting for its address, or for one of two supernodes, never says that its
        // supernode is silent, also with a fixed address: the watch says so after 15 s.
        {"never registered, the edge says nothing: a failure after 15 s",
         {{"", std::nullopt, kConnecting},
          {"", 0, kConnecting},
          {"", std::nullopt, kConnecting},
          {"", std::nullopt, kConnecting},
          {"", std::nullopt, kConnecting},
          {"", std::nullopt, kConnecting},
          {"", std::nullopt, kConnecting},
          {"", std::nullopt, kFailed},
          {"", std::nullopt, kFailed}}},
        {"not registered for 15 s, then the registration",
         {{"", std::nullopt, kConnecting},
          {"", std::nullopt, kConnecting},
          {"", std::nullopt, kConnecting},
          {"", 0, kConnecting},
          {"", std::nullopt, kConnecting},
          {"", std::nullopt, kConnecting},
          {"", std::nullopt, kConnecting},
          {"", std::nullopt, kFailed},
          {"", 0, kFailed},
          {"", 1050, kConnected}}},
        {"registered in time", {{"", 1000, kConnected}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Watch watch;
        watch.polls = c.polls;
        watch.watch();
        std::vector<std::string> expected;
        for (const Poll& poll : c.polls) {
            expected.push_back(poll.status);
        }
        EXPECT_EQ(watch.statuses, expected);
        EXPECT_EQ(watch.waits, std::vector<int>(c.polls.size() + 1, kConnectionPollMs));
    }
}

// A run that a stop ended (or a later run replaced) is neither asked nor shown.
TEST(ConnectionWatchTest, NothingOfARunThatIsOver) {
    Watch stopped;
    stopped.polls = {{"", 1000, ""}};
    stopped.app.edgeRuns.end(stopped.run->number);
    stopped.watch();
    EXPECT_EQ(stopped.asked, 0u);
    EXPECT_EQ(stopped.window.text(Control::运行状态标签), kConnecting);

    Watch replaced;
    replaced.polls = {{"", 1000, ""}};
    replaced.app.edgeRuns.begin(std::make_shared<FakeHeldProcess>(4712), nullptr);
    replaced.watch();
    EXPECT_EQ(replaced.asked, 0u);
    EXPECT_EQ(replaced.window.text(Control::运行状态标签), kConnecting);
}

// Pressing stop while the watch asks: neither the success nor the failure may show while the
// edge is being stopped.
TEST(ConnectionWatchTest, NothingOnceTheRunsStopHasBegun) {
    for (const std::optional<std::int64_t> lastSuper :
         {std::optional<std::int64_t>(1000), std::optional<std::int64_t>()}) {
        SCOPED_TRACE(lastSuper ? "registered" : "the port silent");
        Watch watch;
        watch.polls = std::vector<Poll>(9, {"", lastSuper, ""});
        watch.whileAsked = [&watch] { watch.app.edgeRuns.beginStop(watch.run->number); };
        watch.watch();
        EXPECT_EQ(watch.window.text(Control::运行状态标签), kConnecting);
    }
}

TEST(ConnectionWatchTest, OnlyANumberInLastSuperTells) {
    struct Case {
        const char* row;
        ManagementOutcome outcome;
        std::optional<std::int64_t> lastRegistration;
    };
    const Case cases[] = {
        {R"({"last_super":1797478034})", ManagementOutcome::Answered, 1797478034},
        {R"({"last_super":0})", ManagementOutcome::Answered, 0},
        // The right layout, registered, and before its first registration.
        {R"({"start_time":1797478000,"last_super":1797478034,"last_p2p":1797478040})",
         ManagementOutcome::Answered, 1797478034},
        {R"({"start_time":1797478000,"last_super":0,"last_p2p":0})", ManagementOutcome::Answered,
         0},
        // The shifted layout of a 32-bit edge with a 64-bit time_t: the registration in
        // "last_p2p", and 0 in both before it.
        {R"({"start_time":1797478000,"last_super":0,"last_p2p":1797478034})",
         ManagementOutcome::Answered, 1797478034},
        {R"({"last_super":"1797478034"})", ManagementOutcome::Answered, std::nullopt},
        {R"({"start_time":1})", ManagementOutcome::Answered, std::nullopt},
        {nullptr, ManagementOutcome::Answered, std::nullopt},
        {R"({"last_super":1})", ManagementOutcome::CutShort, std::nullopt},
        {R"({"last_super":1})", ManagementOutcome::BadAuth, std::nullopt},
    };
    for (const Case& c : cases) {
        ManagementReply reply;
        reply.outcome = c.outcome;
        if (c.row) {
            JsonDocument row;
            row.parse(c.row);
            reply.rows.push_back(std::move(row));
        }
        EXPECT_EQ(lastRegistrationFromTimestamps(reply), c.lastRegistration)
            << (c.row ? c.row : "no row");
    }
}

}  // namespace
}  // namespace vextral
