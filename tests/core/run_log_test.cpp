#include "core/run_log.h"

#include <gtest/gtest.h>

#include <string>

namespace vextral {
namespace {

std::string numberedLine(int number) {
    return "[2026-12-16 10:12:36] line " + std::to_string(number) + "\r\n";
}

TEST(RunLog, KeepsItsNewestLinesWithinTheCapacityFromALineStart) {
    constexpr std::size_t kCapacity = 4096;
    RunLog log(kCapacity);
    std::string everything;
    for (int i = 0; i < 2000; ++i) {
        log.append(numberedLine(i));
        everything += numberedLine(i);
        const std::string kept = log.text();
        ASSERT_LE(kept.size(), kCapacity);
        ASSERT_TRUE(everything.ends_with(kept));
        ASSERT_TRUE(kept.starts_with("[2026-12-16 "));
    }
    EXPECT_GE(log.text().size(), kCapacity * 3 / 4 - numberedLine(1999).size());
    EXPECT_TRUE(log.text().ends_with(numberedLine(1999)));
}

TEST(RunLog, AnAppendLongerThanTheCapacityLeavesNoPartOfALine) {
    RunLog log(64);
    log.append(std::string(100, 'x') + "\r\n");
    EXPECT_EQ(log.text(), "");
    log.append("short\r\n");
    EXPECT_EQ(log.text(), "short\r\n");
}

TEST(RunLog, TellsAReaderWhatIsNewAndWhenToStartOver) {
    RunLog log(4096);
    RunLogChange change = log.changeSince({});
    EXPECT_TRUE(change.replace);
    EXPECT_EQ(change.text, "");

    log.append(numberedLine(1));
    log.append(numberedLine(2));
    change = log.changeSince(change.mark);
    EXPECT_FALSE(change.replace);
    EXPECT_EQ(change.text, numberedLine(1) + numberedLine(2));

    log.append(numberedLine(3));
    change = log.changeSince(change.mark);
    EXPECT_FALSE(change.replace);
    EXPECT_EQ(change.text, numberedLine(3));

    change = log.changeSince(change.mark);
    EXPECT_FALSE(change.replace);
    EXPECT_EQ(change.text, "");

    // Emptied, even back to the same length: the reader starts over.
    log.clear();
    log.append(numberedLine(1) + numberedLine(2) + numberedLine(3));
    change = log.changeSince(change.mark);
    EXPECT_TRUE(change.replace);
    EXPECT_EQ(change.text, numberedLine(1) + numberedLine(2) + numberedLine(3));

    // The front cut: the reader starts over with what is kept.
    for (int i = 0; i < 500; ++i) {
        log.append(numberedLine(i));
    }
    change = log.changeSince(change.mark);
    EXPECT_TRUE(change.replace);
    EXPECT_EQ(change.text, log.text());
}

}  // namespace
}  // namespace vextral
