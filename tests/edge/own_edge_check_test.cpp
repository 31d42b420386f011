/*
 * Tests the wrapper that askingOnlyOwnEdge puts around a function that sends commands to an edge's
 * management port. For a run with a group name, the wrapper first sends "communities" and passes
 * the real command on only if the reply names that same group. Each case scripts that reply, sends
 * "stop" through the wrapper, and compares both the outcome and the list of commands that got
 * through.
 */
#include "edge/own_edge_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/edge_runs.h"

namespace vextral {
namespace {

// A reply as the edge's port sends it: the begin, a row per community, the end.
ManagementReply communitiesReply(const std::vector<std::string>& communities) {
    ManagementReplyCollector collector("4");
    collector.take(R"({"_tag":"4","_type":"begin","cmd":"communities"})");
    for (const std::string& community : communities) {
        // The name goes into the JSON unescaped, so names in the table must not hold quotes or
        // backslashes.
        collector.take(R"({"_tag":"4","_type":"row","community":")" + community + R"("})");
    }
    collector.take(R"({"_tag":"4","_type":"end"})");
    return std::move(collector).finish();
}

TEST(OwnEdgeCheckTest, OnlyAnEdgeOfTheRunsGroupIsAskedOnwards) {
    const struct {
        const char* title;
        std::string groupName;
        // An empty list differs from none: it gives a complete reply without rows, which counts as
        // another edge, while none keeps the outcome NoAnswer.
        std::optional<std::vector<std::string>> communities;  // none: no answer
        std::vector<std::string> asked;
        ManagementOutcome outcome;
    } cases[] = {
        {"our group",
         "ark_lan",
         std::vector<std::string>{"ark_lan"},
         {"communities", "stop"},
         ManagementOutcome::Answered},
        {"another VPN's edge on the port",
         "ark_lan",
         std::vector<std::string>{"other_lan"},
         {"communities"},
         ManagementOutcome::NotOurEdge},
        {"a name that only begins like ours",
         "ark",
         std::vector<std::string>{"ark_lan"},
         {"communities"},
         ManagementOutcome::NotOurEdge},
        {"no rows",
         "ark_lan",
         std::vector<std::string>{},
         {"communities"},
         ManagementOutcome::NotOurEdge},
        {"no answer: as the port said",
         "ark_lan",
         std::nullopt,
         {"communities"},
         ManagementOutcome::NoAnswer},
        {"a run without a group",
         "",
         std::vector<std::string>{"other_lan"},
         {"stop"},
         ManagementOutcome::Answered},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<std::string> asked;
        const AskEdge ask =
            askingOnlyOwnEdge([&](const EdgeRun&, ManagementAccess, std::string_view command) {
                // Recorded before it is answered, so a "stop" that should have been held back
                // shows up in the list even if the outcome is right.
                asked.emplace_back(command);
                if (command == "communities") {
                    return c.communities ? communitiesReply(*c.communities) : ManagementReply{};
                }
                ManagementReply stopped;
                stopped.outcome = ManagementOutcome::Answered;
                return stopped;
            });
        EdgeRun run;
        run.groupName = c.groupName;
        // With group "ark" and the row "ark_lan", only "communities" is sent and the outcome is
        // NotOurEdge: names must match whole.
        EXPECT_EQ(ask(run, ManagementAccess::Write, "stop").outcome, c.outcome);
        EXPECT_EQ(asked, c.asked);
    }
}

}  // namespace
}  // namespace vextral
