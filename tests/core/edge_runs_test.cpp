#include "core/edge_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vextral {
namespace {

TEST(EdgeRuns, EachRunGetsANewNumberAndOnlyTheCurrentOneWrites) {
    EdgeRuns runs;
    EXPECT_EQ(runs.current(), nullptr);
    std::vector<std::string> written;
    const auto write = [&](const char* text) {
        return [&written, text] { written.push_back(text); };
    };

    const auto first = runs.begin(nullptr, nullptr);
    EXPECT_EQ(runs.current(), first);
    EXPECT_TRUE(runs.whileCurrent(first->number, write("first")));

    // A second run replaces the first: the first one's monitor writes nothing more.
    const auto second = runs.begin(nullptr, nullptr);
    EXPECT_GT(second->number, first->number);
    EXPECT_FALSE(runs.whileCurrent(first->number, write("late first")));
    // Ending a run that is no longer current leaves the current one alone.
    runs.end(first->number);
    EXPECT_EQ(runs.current(), second);
    EXPECT_TRUE(runs.whileCurrent(second->number, write("second")));

    // After the stop, nothing of the ended run lands.
    runs.end(second->number);
    EXPECT_EQ(runs.current(), nullptr);
    EXPECT_FALSE(runs.whileCurrent(second->number, write("after the stop")));

    EXPECT_EQ(written, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace vextral
