#include "app/exit_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vextral {
namespace {

// "退出": asks only while an edge runs; Cancel changes nothing; otherwise the icon goes and the
// process ends, in that order.
TEST(ExitProgramTest, AsksOnlyWhileAnEdgeRunsAndCancelKeepsEverything) {
    struct Case {
        bool edgeRunning;
        bool answerOk;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {false, false, {"remove icon", "end"}},
        {true, false, {"ask"}},
        {true, true, {"ask", "remove icon", "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "edge running " << c.edgeRunning << ", OK " << c.answerOk);
        std::vector<std::string> steps;
        exitProgram({
            .edgeRunning = [&] { return c.edgeRunning; },
            .confirmLeavingEdgeRunning =
                [&] {
                    steps.push_back("ask");
                    return c.answerOk;
                },
            .removeTrayIcon = [&] { steps.push_back("remove icon"); },
            .endProcess = [&] { steps.push_back("end"); },
        });
        EXPECT_EQ(steps, c.expected);
    }
}

}  // namespace
}  // namespace vextral
