/*
 * Plays the edge's side of the registration watch: scripted answers to "timestamps" go in, and the
 * status label, the questions asked and the sleeps are checked. Watch ties these together by
 * passing watchRegistration a query and a sleep function that only record and reply, so no time
 * really passes. The output monitor and a stop are imitated from inside the query, as if another
 * thread had acted while the question was open. The last test checks on its own how a reply is
 * read as registered, not registered or unknown.
 */
#include "edge/registration_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "edge/edge_texts.h"
#include "support/fake_held_process.h"
#include "support/fake_main_window.h"

namespace vextral {
namespace {

// One answer of the edge to "timestamps": its last_super, or no answer at all.
struct Answer {
    // Zero is a real answer meaning not registered yet, while an empty value makes the query
    // report NoAnswer.
    std::optional<int> lastSuper;
    // What the output monitor shows meanwhile (empty: nothing new).
    std::string statusFromOutput;
};

struct Watch {
    AppState app;
    FakeMainWindow window;
    std::shared_ptr<FakeHeldProcess> edge = std::make_shared<FakeHeldProcess>(4711);
    // Built from app and edge, so both must be declared above it. Holding the pointer keeps the
    // run usable after the app has ended or replaced it.
    std::shared_ptr<const EdgeRun> run = app.edgeRuns.begin(edge, nullptr, "-t 5645");
    std::vector<Answer> answers;
    // Both the index of the next answer and the count of questions answered from the script. The
    // closing question that finds the script used up is not counted.
    std::size_t asked = 0;
    std::vector<int> sleeps;
    // The status after each answer.
    std::vector<std::string> statuses;
    // Runs as each question is asked, as what happens meanwhile on other threads.
    std::function<void()> whileAsked;

    Watch() { window.setText(Control::运行状态标签, texts::kStatusConnecting); }

    // Runs the watch to its end on the calling thread. The query checks that each question
    // concerns this run and asks for read access only, then replies from the script.
    void run_() {
        watchRegistration(
            app,
            {window,
             [this](const EdgeRun& asking, ManagementAccess access, std::string_view command) {
                 EXPECT_EQ(asking.number, run->number);
                 EXPECT_EQ(access, ManagementAccess::Read);
                 EXPECT_EQ(command, "timestamps");
                 if (whileAsked) {
                     whileAsked();
                 }
                 ManagementReply reply;
                 // The watch acts on an answer only after the query has returned, so the effect of
                 // one answer is noted when the next question comes. The first question has
                 // nothing to note.
                 if (asked > 0) {
                     statuses.push_back(window.text(Control::运行状态标签));
                 }
                 // Stopping the edge here is what ends a watch that never saw a registration;
                 // otherwise it would go on polling.
                 if (asked >= answers.size()) {
                     edge->running = false;  // the edge is stopped
                     reply.outcome = ManagementOutcome::NotListening;
                     return reply;
                 }
                 const Answer& answer = answers[asked++];
                 // The label changes before the reply is handed back, so the watch finds the
                 // monitor's status already there when it decides what to show.
                 if (!answer.statusFromOutput.empty()) {
                     window.setText(Control::运行状态标签, answer.statusFromOutput);
                 }
                 if (answer.lastSuper) {
                     reply.outcome = ManagementOutcome::Answered;
                     JsonDocument row;
                     row.parse(
                         R"({"_tag":"1","_type":"row","start_time":1797478034,"last_super":)" +
                         std::to_string(*answer.lastSuper) + R"(,"last_p2p":0})");
                     reply.rows.push_back(std::move(row));
                 } else {
                     reply.outcome = ManagementOutcome::NoAnswer;
                 }
                 return reply;
             },
             [this](int milliseconds) { sleeps.push_back(milliseconds); }},
            *run);
    }
};

TEST(RegistrationWatchTest, FailsAfterFifteenSecondsAndALaterRegistrationSucceeds) {
    const std::string connecting(texts::kStatusConnecting);
    const std::string failed(texts::kStatusConnectFailed);
    const std::string connected(texts::kStatusConnected);
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        std::vector<std::string> statuses;  // after each answer
        std::string last;
        std::size_t asked;
    };
    // The label holds the same failure text whether the watch or the output wrote it, yet only the
    // watch's own failure may turn into success. After {0, ""} a later registration shows
    // connected; after {0, failed} it leaves the failure standing.
    const Case cases[] = {
        {"registered in time", {{1797478034, ""}}, {}, connected, 1},
        {"not registered, then registered",
         {{0, ""}, {0, ""}, {1797478040, ""}},
         {failed, failed},
         connected,
         3},
        {"the port silent and no success on the output", {{std::nullopt, ""}}, {}, failed, 1},
        // The output said so first: the silent port changes nothing.
        {"the port silent after a success on the output",
         {{std::nullopt, connected}},
         {},
         connected,
         1},
        {"the port silent, then the output's success",
         {{std::nullopt, ""}, {std::nullopt, connected}},
         {failed},
         connected,
         2},
        // A failure the edge reported stands: a registration is no success over it.
        {"a failure on the output, then registered",
         {{0, failed}, {1797478040, ""}},
         {failed},
         failed,
         2},
        {"registered, and a failure on the output since", {{1797478034, failed}}, {}, failed, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Watch watch;
        watch.answers = c.answers;
        watch.run_();
        EXPECT_EQ(watch.asked, c.asked);
        // A watch that goes on past the last scripted answer notes one status more than the case
        // lists, so the list is cut to the expected length. For the silent port the closing
        // question notes a failure, which is checked through the final label instead. Too few
        // entries still fail the comparison.
        std::vector<std::string> statuses(
            watch.statuses.begin(),
            watch.statuses.begin() + std::min(watch.statuses.size(), c.statuses.size()));
        EXPECT_EQ(statuses, c.statuses);
        EXPECT_EQ(watch.window.text(Control::运行状态标签), c.last);
        // The long wait comes before the first question, and each later sleep is the shorter poll
        // interval.
        ASSERT_FALSE(watch.sleeps.empty());
        EXPECT_EQ(watch.sleeps.front(), kRegistrationWaitMs);
        for (std::size_t i = 1; i < watch.sleeps.size(); ++i) {
            EXPECT_EQ(watch.sleeps[i], kRegistrationPollMs);
        }
    }
}

// A run that a stop ended (or a later run replaced) is neither asked nor shown.
TEST(RegistrationWatchTest, NothingOfARunThatIsOver) {
    Watch stopped;
    stopped.answers = {{0, ""}};
    // The run is ended by its number while the fake process still counts as running, so the watch
    // must go by the app's record of runs and not by the process alone.
    stopped.app.edgeRuns.end(stopped.run->number);
    stopped.run_();
    EXPECT_EQ(stopped.asked, 0u);
    EXPECT_EQ(stopped.window.text(Control::运行状态标签), texts::kStatusConnecting);

    Watch replaced;
    replaced.answers = {{0, ""}};
    const auto run = replaced.run;
    // Beginning another run makes it the current one, while run_ still watches the first.
    replaced.app.edgeRuns.begin(std::make_shared<FakeHeldProcess>(4712), nullptr);
    replaced.run_();
    EXPECT_EQ(replaced.asked, 0u);
    EXPECT_EQ(replaced.window.text(Control::运行状态标签), texts::kStatusConnecting);
}

// Pressing stop while the edge has not registered: the stop is under way while the watch asks,
// and " 连接失败！点此查看日志" must not show while the edge is being stopped.
TEST(RegistrationWatchTest, NothingOnceTheRunsStopHasBegun) {
    // Zero and no answer are the two replies that would otherwise put the failure text on the
    // label.
    for (const std::optional<int> lastSuper : {std::optional<int>(0), std::optional<int>()}) {
        SCOPED_TRACE(lastSuper ? "not registered" : "the port silent");
        Watch watch;
        watch.answers = {{lastSuper, ""}};
        // The stop begins after the watch has asked but before it gets the reply, so a check made
        // only before asking would miss it.
        watch.whileAsked = [&watch] { watch.app.edgeRuns.beginStop(watch.run->number); };
        watch.run_();
        EXPECT_EQ(watch.window.text(Control::运行状态标签), texts::kStatusConnecting);
    }
}

// The result has three values: a nonzero number is true, zero is false, and an empty result means
// the reply does not tell. A number written as a string does not tell, and neither does a good row
// in a reply that was cut short.
TEST(RegistrationWatchTest, OnlyANumberInLastSuperTells) {
    struct Case {
        const char* row;
        ManagementOutcome outcome;
        std::optional<bool> registered;
    };
    const Case cases[] = {
        {R"({"last_super":1797478034})", ManagementOutcome::Answered, true},
        {R"({"last_super":0})", ManagementOutcome::Answered, false},
        {R"({"last_super":"1797478034"})", ManagementOutcome::Answered, std::nullopt},
        {R"({"start_time":1})", ManagementOutcome::Answered, std::nullopt},
        {nullptr, ManagementOutcome::Answered, std::nullopt},
        {R"({"last_super":1})", ManagementOutcome::CutShort, std::nullopt},
    };
    for (const Case& c : cases) {
        ManagementReply reply;
        reply.outcome = c.outcome;
        // A null row leaves the reply answered but without any rows.
        if (c.row) {
            JsonDocument row;
            row.parse(c.row);
            reply.rows.push_back(std::move(row));
        }
        EXPECT_EQ(registeredFromTimestamps(reply), c.registered) << (c.row ? c.row : "no row");
    }
}

}  // namespace
}  // namespace vextral
