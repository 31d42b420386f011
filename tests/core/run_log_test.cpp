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

    // The front cut took all the reader holds: it starts over with what is kept.
    for (int i = 0; i < 500; ++i) {
        log.append(numberedLine(i));
    }
    change = log.changeSince(change.mark);
    EXPECT_TRUE(change.replace);
    EXPECT_EQ(change.text, log.text());
}

// A reader that keeps what it was sent, applying each change as the log window does: the lines
// cut from the front go (each with its bytes), then the new text is added.
struct Reader {
    std::string text;
    RunLogMark mark;
    int replaced = 0;

    void follow(const RunLog& log) {
        RunLogChange change = log.changeSince(mark);
        mark = change.mark;
        if (change.replace) {
            text = change.text;
            ++replaced;
            return;
        }
        std::size_t cutEnd = 0;
        for (std::size_t line = 0; line < change.cutLines; ++line) {
            cutEnd = text.find('\n', cutEnd);
            ASSERT_NE(cutEnd, std::string::npos) << "fewer lines held than cut";
            ++cutEnd;
        }
        ASSERT_EQ(cutEnd, change.cutBytes) << "the lines cut hold the bytes cut";
        text.erase(0, cutEnd);
        text += change.text;
    }
};

TEST(RunLog, AReaderThatDropsTheCutLinesAndAddsTheRestHoldsTheLog) {
    struct Case {
        const char* name;
        std::size_t appendsPerRead;
        bool everyReadStartsOver;
    };
    // Read often, a cut leaves most of what the reader holds; read seldom, it takes all of it.
    const Case cases[] = {{"read after every append", 1, false},
                          {"read every 20 appends", 20, false},
                          {"read every 400 appends", 400, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunLog log(4096);
        Reader reader;
        int reads = 0;
        for (int i = 0; i < 3000; ++i) {
            // Lines of varied length, some with double-byte characters, now and then two at once.
            std::string lines =
                numberedLine(i) + std::string(static_cast<std::size_t>(i % 37), 'x');
            lines += i % 5 == 0 ? "\xB5\xDA\xD2\xBB\r\n" : "\r\n";
            if (i % 7 == 0) {
                lines += numberedLine(-i);
            }
            log.append(lines);
            if (static_cast<std::size_t>(i) % c.appendsPerRead == 0) {
                reader.follow(log);
                ++reads;
                ASSERT_EQ(reader.text, log.text()) << "after append " << i;
            }
        }
        reader.follow(log);
        ++reads;
        EXPECT_EQ(reader.text, log.text());
        // The first read gets the whole log.
        EXPECT_EQ(reader.replaced, c.everyReadStartsOver ? reads : 1);
    }
}

TEST(RunLog, ACutThatTakesALineLongerThanWhatIsKeptSendsTheWholeLog) {
    RunLog log(64);
    Reader reader;
    log.append("first\r\nsecond without its end");
    reader.follow(log);
    log.append(std::string(100, 'y'));  // the line, now past the capacity, goes whole
    reader.follow(log);
    EXPECT_EQ(reader.text, "");
    log.append("third\r\n");
    reader.follow(log);
    EXPECT_EQ(reader.text, "third\r\n");
    EXPECT_EQ(reader.replaced, 2);
}

// A mark the log never gave (sent over the pipe by anyone) gets the whole log, never a wrong cut.
TEST(RunLog, AMarkItNeverGaveGetsTheWholeLog) {
    RunLog log(64);
    for (int i = 0; i < 10; ++i) {
        log.append("line " + std::to_string(i) + "\r\n");
    }
    const RunLogMark given = log.changeSince({}).mark;
    ASSERT_GT(given.cutBytes, 0u);
    const RunLogMark forged[] = {
        {given.version, given.cutBytes, given.cutLines, given.cutBytes - 1},
        {given.version, given.cutBytes, given.cutLines, 0},
        {given.version, given.cutBytes + 1, given.cutLines, given.end},
        {given.version + 1, 0, 0, 0},
    };
    for (const RunLogMark& mark : forged) {
        const RunLogChange change = log.changeSince(mark);
        EXPECT_TRUE(change.replace);
        EXPECT_EQ(change.text, log.text());
    }
}

}  // namespace
}  // namespace vextral
