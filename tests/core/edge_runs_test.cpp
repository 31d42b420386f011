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

// A stop works with its run until it ends it, but the run's monitor and watches show nothing
// more from the moment the stop began.
TEST(EdgeRuns, ARunWhoseStopBeganStaysCurrentButTakesNoWrites) {
    EdgeRuns runs;
    EXPECT_EQ(runs.currentNumber(), 0u);
    const auto first = runs.begin(nullptr, nullptr);
    runs.beginStop(first->number + 1);  // no such run: nothing changes
    EXPECT_TRUE(runs.whileCurrent(first->number, [] {}));

    runs.beginStop(first->number);
    EXPECT_EQ(runs.current(), first);
    EXPECT_EQ(runs.currentNumber(), first->number);
    bool written = false;
    EXPECT_FALSE(runs.whileCurrent(first->number, [&] { written = true; }));
    EXPECT_FALSE(written);

    // The next run writes as any run does.
    const auto second = runs.begin(nullptr, nullptr);
    EXPECT_TRUE(runs.whileCurrent(second->number, [] {}));
}

// The status watch looks for an edge while no run is current; a connect that begins its run
// meanwhile keeps it (its monitor writes for it), and the edge found is not adopted over it.
TEST(EdgeRuns, AnEdgeFoundMeanwhileIsNotAdoptedOverARunThatBegan) {
    EdgeRuns runs;
    const auto begun = runs.begin(nullptr, nullptr, "-r");
    EXPECT_EQ(runs.adopt(nullptr, "-r", 0), begun);
    EXPECT_EQ(runs.current(), begun);

    // A run that ended while the edge was looked for: nothing is adopted either.
    runs.end(begun->number);
    EXPECT_EQ(runs.adopt(nullptr, "-r", begun->number), nullptr);

    // Nothing changed since the look: the edge becomes the current run.
    const auto adopted = runs.adopt(nullptr, "-t 5645", 0);
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(runs.current(), adopted);
    EXPECT_EQ(adopted->extraParams, "-t 5645");
    EXPECT_EQ(runs.adopt(nullptr, "", adopted->number)->number, adopted->number + 1);
}

}  // namespace
}  // namespace vextral
