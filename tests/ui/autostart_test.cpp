/*
 * Exercises the autostart entry's text, how it is recognised and the toggle against an entry held
 * in memory. A test fills FakeEntry, calls one function and compares what is left in the entry
 * with the returned caption and notice. The toggle takes its direction from the caption passed in,
 * not from the stored entry, so a test chooses both.
 */
#include "ui/autostart.h"

#include <gtest/gtest.h>

namespace vextral {
namespace {

// An empty text means that no entry exists. The two flags make a write or a delete fail, and a
// failed call leaves text as it was.
class FakeEntry : public AutostartEntry {
  public:
    std::optional<std::string> readEntry() const override { return text; }
    bool writeEntry(std::string_view value) override {
        // Counted before the refusal below, so a count of 0 means that no write was even tried.
        ++writes;
        if (!writable)
            return false;
        text = std::string(value);
        return true;
    }
    bool deleteEntry() override {
        if (!deletable)
            return false;
        // Succeeds for a missing entry as well, since resetting an empty optional changes nothing.
        text.reset();
        return true;
    }

    std::optional<std::string> text;
    bool writable = true;
    bool deletable = true;
    int writes = 0;
};

const std::string kPath = "C:\\Program Files (x86)\\My Tools\\Vextral.exe";

TEST(AutostartEntryText, QuotesThePathAndAddsAuto) {
    EXPECT_EQ(autostartEntryText(kPath), "\"C:\\Program Files (x86)\\My Tools\\Vextral.exe\" auto");
}

// An argument after the closing quote still belongs to the last component, because only
// backslashes divide the text.
TEST(IsAutoModeEntry, LooksForAutoInTheLastPathComponentIgnoringCase) {
    const struct {
        std::string entry;
        bool autoMode;
    } cases[] = {
        {autostartEntryText(kPath), true},
        {"\"C:\\Program Files\\Vextral\\vextral.exe\" AUTO", true},
        {"\"C:\\Program Files\\Vextral\\vextral.exe\" Auto", true},
        {"\"C:\\Program Files\\Vextral\\vextral.exe\"", false},
        {"\"C:\\Program Files\\Vextral\\vextral.exe\" -x", false},
        {"\"C:\\auto\\vextral.exe\"", false},      // "auto" only in a directory
        {"\"C:\\Tools\\autovextral.exe\"", true},  // the file name counts too
        {"vextral.exe auto", true},                // no backslash: the whole text
        {"", false},
        // "\xD5\x5C" is one GBK character; its trail byte is not the last backslash.
        {"\"C:\\dir\\\xD5\x5C auto\"", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isAutoModeEntry(c.entry), c.autoMode) << c.entry;
    }
}

TEST(ReadAutostartState, OnlyAnExistingAutoModeEntryCounts) {
    FakeEntry entry;
    EXPECT_FALSE(readAutostartState(entry));
    entry.text = "\"C:\\V\\vextral.exe\"";
    EXPECT_FALSE(readAutostartState(entry));
    entry.text = "\"C:\\V\\vextral.exe\" AUTO";
    EXPECT_TRUE(readAutostartState(entry));
}

TEST(ToggleAutostart, SwitchesOnAndOffAgain) {
    FakeEntry entry;
    const AutostartToggleResult on = toggleAutostart(entry, kAutostartCaptionOff, kPath);
    EXPECT_EQ(entry.text, autostartEntryText(kPath));
    EXPECT_EQ(on.caption, "开机自启 √");
    EXPECT_EQ(on.notice, kAutostartAddedNotice);

    // The returned caption carries the state from one call to the next. Switching off succeeds
    // without a notice.
    const AutostartToggleResult off = toggleAutostart(entry, on.caption, kPath);
    EXPECT_EQ(entry.text, std::nullopt);
    EXPECT_EQ(off.caption, "开机自启");
    EXPECT_EQ(off.notice, "");
}

TEST(ToggleAutostart, FailedWriteKeepsTheCaptionAndSaysSo) {
    FakeEntry entry;
    entry.writable = false;
    const AutostartToggleResult result = toggleAutostart(entry, kAutostartCaptionOff, kPath);
    EXPECT_EQ(result.caption, kAutostartCaptionOff);
    EXPECT_EQ(result.notice, kAutostartFailedNotice);
    EXPECT_EQ(entry.text, std::nullopt);
}

// Unlike a failed write, this gives no notice. The caption stays on, so the next toggle tries to
// delete again.
TEST(ToggleAutostart, FailedDeleteKeepsTheMarkSilently) {
    FakeEntry entry;
    entry.text = autostartEntryText(kPath);
    entry.deletable = false;
    const AutostartToggleResult result = toggleAutostart(entry, kAutostartCaptionOn, kPath);
    EXPECT_EQ(result.caption, kAutostartCaptionOn);
    EXPECT_EQ(result.notice, "");
}

// Caption and notice are the same in all three cases; only the write count tells a kept entry from
// a replaced one.
TEST(ToggleAutostart, SwitchingOnLeavesAnEntryThatStartsThisLauncherInAutoMode) {
    const struct {
        std::optional<std::string> before;
        int writes;
    } cases[] = {
        {autostartEntryText(kPath), 0},              // already right: not rewritten
        {"\"D:\\old place\\Vextral.exe\" auto", 1},  // another copy's path
        {"\"" + kPath + "\"", 1},                    // without "auto"
    };
    for (const auto& c : cases) {
        FakeEntry entry;
        entry.text = c.before;
        const AutostartToggleResult result = toggleAutostart(entry, kAutostartCaptionOff, kPath);
        EXPECT_EQ(entry.text, autostartEntryText(kPath));
        EXPECT_EQ(entry.writes, c.writes);
        EXPECT_EQ(result.caption, kAutostartCaptionOn);
        EXPECT_EQ(result.notice, kAutostartAddedNotice);
    }
}

// The caption is cleared although nothing is deleted: the first entry does not exist, and the
// second lacks "auto" and so must survive unchanged.
TEST(ToggleAutostart, SwitchingOffLeavesAnEntryWithoutAutoAndClearsTheMark) {
    FakeEntry missing;
    EXPECT_EQ(toggleAutostart(missing, kAutostartCaptionOn, kPath).caption, kAutostartCaptionOff);

    FakeEntry foreign;
    foreign.text = "\"C:\\Other\\Vextral.exe\" -minimized";
    EXPECT_EQ(toggleAutostart(foreign, kAutostartCaptionOn, kPath).caption, kAutostartCaptionOff);
    EXPECT_EQ(foreign.text, "\"C:\\Other\\Vextral.exe\" -minimized");
}

}  // namespace
}  // namespace vextral
