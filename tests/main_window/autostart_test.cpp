/*
 * Checks the text of the autostart entry, the test for auto mode, and the switching that keeps
 * entry and caption in step. The current caption tells toggleAutostart which way to go; it returns
 * the next caption and a notice, which the tests compare along with the entry left behind. For
 * switching on, a callback judges where the launcher lies and names its final path, and that path
 * is what gets written. The same kind of callback decides whether dropUnsafeAutostart removes an
 * entry. An in-memory entry takes the place of the stored one, and its flags make writing or
 * deleting fail.
 */
#include "main_window/autostart.h"

#include <gtest/gtest.h>

#include "memory_autostart_entry.h"

namespace vextral {
namespace {

const std::wstring kPath = L"C:\\Program Files (x86)\\My Tools\\Vextral.exe";
// A launcher below a user folder whose name GBK cannot hold.
const std::wstring kUserPath = L"C:\\Users\\Björn 김\\Desktop\\Vextral.exe";

// The launchers of these tests lie where only administrators can change them.
const AdministratorsOnlyCheck kAdministratorsOnly = [](std::wstring_view path) {
    // The path comes back unchanged as the final path, so tests that use this check can expect an
    // entry built from the path they passed in.
    return ProgramPlaceReading{ProgramPlace::AdministratorsOnly, std::wstring(path)};
};

TEST(AutostartEntryText, QuotesThePathAndAddsAuto) {
    const struct {
        std::wstring path;
        std::wstring entry;
    } cases[] = {
        {kPath, L"\"C:\\Program Files (x86)\\My Tools\\Vextral.exe\" auto"},
        {kUserPath, L"\"C:\\Users\\Björn 김\\Desktop\\Vextral.exe\" auto"},
        {L"D:\\도구\\Vextral ö.exe", L"\"D:\\도구\\Vextral ö.exe\" auto"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(autostartEntryText(c.path), c.entry);
    }
}

TEST(IsAutoModeEntry, LooksForAutoInTheLastPathComponentIgnoringCase) {
    const struct {
        std::wstring entry;
        bool autoMode;
    } cases[] = {
        {autostartEntryText(kPath), true},
        {autostartEntryText(kUserPath), true},
        {L"\"C:\\Program Files\\Vextral\\vextral.exe\" AUTO", true},
        {L"\"C:\\Program Files\\Vextral\\vextral.exe\" Auto", true},
        {L"\"C:\\Program Files\\Vextral\\vextral.exe\"", false},
        {L"\"C:\\Program Files\\Vextral\\vextral.exe\" -x", false},
        {L"\"C:\\auto\\vextral.exe\"", false},  // "auto" only in a directory
        {L"\"C:\\Users\\auto 김\\vextral.exe\"", false},
        {L"\"C:\\Tools\\autovextral.exe\"", true},  // the file name counts too
        {L"vextral.exe auto", true},                // no backslash: the whole text
        {L"", false},
        // "誠" is one character (its second GBK byte is 0x5C): the last backslash comes after.
        {L"\"C:\\dir\\誠 auto\"", true},
        {L"\"C:\\dir\\Björn\\ö.exe\" ＡUTO", false},  // a full-width A is no ASCII letter
    };
    // Only the text after the last backslash is searched. For C:\auto\vextral.exe that is the file
    // name and the closing quote, which hold no auto; for autovextral.exe the name itself does.
    for (const auto& c : cases) {
        EXPECT_EQ(isAutoModeEntry(c.entry), c.autoMode) << c.entry;
    }
}

TEST(ReadAutostartState, OnlyAnExistingAutoModeEntryCounts) {
    MemoryAutostartEntry entry;
    // An entry without any text reads as off, just like one that lacks auto.
    EXPECT_FALSE(readAutostartState(entry));
    entry.text = L"\"C:\\V\\vextral.exe\"";
    EXPECT_FALSE(readAutostartState(entry));
    entry.text = L"\"C:\\V\\vextral.exe\" AUTO";
    EXPECT_TRUE(readAutostartState(entry));
}

TEST(ToggleAutostart, SwitchesOnAndOffAgain) {
    MemoryAutostartEntry entry;
    const AutostartToggleResult on =
        toggleAutostart(entry, kAutostartCaptionOff, kPath, kAdministratorsOnly);
    EXPECT_EQ(entry.text, autostartEntryText(kPath));
    EXPECT_EQ(on.caption, "开机自启 √");
    EXPECT_EQ(on.notice, "已将Vextral添加到自启动项");

    // The caption from the first call goes into the second, as the caption chooses the direction:
    // with the mark the entry is removed, without it the entry is written.
    const AutostartToggleResult off =
        toggleAutostart(entry, on.caption, kPath, kAdministratorsOnly);
    EXPECT_EQ(entry.text, std::nullopt);
    EXPECT_EQ(off.caption, "开机自启");
    EXPECT_EQ(off.notice, "");
}

TEST(ToggleAutostart, FailedWriteKeepsTheCaptionAndSaysSo) {
    MemoryAutostartEntry entry;
    entry.writable = false;
    const AutostartToggleResult result =
        toggleAutostart(entry, kAutostartCaptionOff, kPath, kAdministratorsOnly);
    // The caption stays unmarked, so a further toggle with it tries to switch on again rather than
    // off.
    EXPECT_EQ(result.caption, kAutostartCaptionOff);
    EXPECT_EQ(result.notice, kAutostartFailedNotice);
    EXPECT_EQ(entry.text, std::nullopt);
}

TEST(ToggleAutostart, FailedDeleteKeepsTheMarkSilently) {
    MemoryAutostartEntry entry;
    entry.text = autostartEntryText(kPath);
    entry.deletable = false;
    const AutostartToggleResult result =
        toggleAutostart(entry, kAutostartCaptionOn, kPath, kAdministratorsOnly);
    // Returning the marked caption keeps it true to the entry, which is still there. Unlike a
    // failed write, this gives no notice.
    EXPECT_EQ(result.caption, kAutostartCaptionOn);
    EXPECT_EQ(result.notice, "");
}

TEST(ToggleAutostart, SwitchingOnLeavesAnEntryThatStartsThisLauncherInAutoMode) {
    const struct {
        std::wstring path;
        std::optional<std::wstring> before;
        // Number of writes the in-memory entry must count. It tells an entry left alone from one
        // rewritten with the same text, which the final text cannot show.
        int writes;
    } cases[] = {
        {kPath, autostartEntryText(kPath), 0},               // already right: not rewritten
        {kPath, L"\"D:\\old place\\Vextral.exe\" auto", 1},  // another copy's path
        {kPath, L"\"" + kPath + L"\"", 1},                   // without "auto"
        {kUserPath, autostartEntryText(kUserPath), 0},
        // The path as an entry written through GBK would hold it: that is another path.
        {kUserPath, L"\"C:\\Users\\Bj?rn ?\\Desktop\\Vextral.exe\" auto", 1},
    };
    for (const auto& c : cases) {
        MemoryAutostartEntry entry;
        entry.text = c.before;
        const AutostartToggleResult result =
            toggleAutostart(entry, kAutostartCaptionOff, c.path, kAdministratorsOnly);
        EXPECT_EQ(entry.text, autostartEntryText(c.path));
        EXPECT_EQ(entry.writes, c.writes);
        EXPECT_EQ(result.caption, kAutostartCaptionOn);
        EXPECT_EQ(result.notice, kAutostartAddedNotice);
    }
}

TEST(ToggleAutostart, SwitchingOffLeavesAnEntryWithoutAutoAndClearsTheMark) {
    MemoryAutostartEntry missing;
    EXPECT_EQ(toggleAutostart(missing, kAutostartCaptionOn, kPath, kAdministratorsOnly).caption,
              kAutostartCaptionOff);

    // The caption claims that autostart is on, but the entry lacks auto. Switching off then
    // corrects the caption and must not delete an entry that is not in auto mode.
    MemoryAutostartEntry foreign;
    foreign.text = L"\"C:\\Other\\Vextral.exe\" -minimized";
    EXPECT_EQ(toggleAutostart(foreign, kAutostartCaptionOn, kPath, kAdministratorsOnly).caption,
              kAutostartCaptionOff);
    EXPECT_EQ(foreign.text, L"\"C:\\Other\\Vextral.exe\" -minimized");
}

// The logon task runs its program elevated at every logon: a launcher that others can replace
// (a copy in Downloads) is not switched on, and a task left for one is deleted at start-up.
TEST(ToggleAutostart, OnlyALauncherThatOnlyAdministratorsCanChangeIsSwitchedOn) {
    const struct {
        ProgramPlace place;
        std::string_view notice;
    } refusals[] = {
        {ProgramPlace::ChangeableByOthers, kAutostartNotAdministratorsOnlyNotice},
        {ProgramPlace::VolumeWithoutAccessLists, kAutostartNoAccessListsNotice},
        {ProgramPlace::RemovableOrRemote, kAutostartRemovableNotice},
    };
    for (const auto& refusal : refusals) {
        MemoryAutostartEntry entry;
        std::wstring asked;
        const AutostartToggleResult result =
            toggleAutostart(entry, kAutostartCaptionOff, kUserPath, [&](std::wstring_view path) {
                asked = path;
                return ProgramPlaceReading{refusal.place, std::wstring(path)};
            });
        EXPECT_EQ(asked, kUserPath);
        // A refusal must stop the switch before any write: no entry, no mark, and the notice that
        // belongs to the place.
        EXPECT_EQ(entry.text, std::nullopt);
        EXPECT_EQ(result.caption, kAutostartCaptionOff);
        EXPECT_EQ(result.notice, refusal.notice);
        // The first line is the usual failure's.
        EXPECT_TRUE(result.notice.starts_with("自启动项添加失败！\r\n"));
    }
}

// Started through a junction, the launcher is named in the entry by the path the system reached:
// the junction may be turned elsewhere once autostart is on.
TEST(ToggleAutostart, TheEntryNamesTheLaunchersFinalPath) {
    MemoryAutostartEntry entry;
    const AutostartToggleResult result =
        toggleAutostart(entry, kAutostartCaptionOff, L"C:\\Users\\u\\j\\Vextral\\vextral.exe",
                        [](std::wstring_view) {
                            // The final path differs from the path passed in, so an entry built
                            // from the wrong one would fail the comparison below.
                            return ProgramPlaceReading{ProgramPlace::AdministratorsOnly,
                                                       L"C:\\Program Files\\Vextral\\vextral.exe"};
                        });
    EXPECT_EQ(result.caption, kAutostartCaptionOn);
    EXPECT_EQ(entry.text, autostartEntryText(L"C:\\Program Files\\Vextral\\vextral.exe"));
}

TEST(DropUnsafeAutostart, DeletesOnlyOurEntryForAProgramOthersCanChange) {
    const struct {
        const char* title;
        std::optional<std::wstring> entry;
        bool administratorsOnly;
        bool deleted;
    } cases[] = {
        {"a replaceable launcher", autostartEntryText(kUserPath), false, true},
        {"an installed launcher", autostartEntryText(kPath), true, false},
        {"no entry", std::nullopt, false, false},
        {"not ours (no auto)", L"\"C:\\Users\\x\\tool.exe\"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        MemoryAutostartEntry entry;
        entry.text = c.entry;
        std::vector<std::wstring> asked;
        const std::string notice = dropUnsafeAutostart(entry, [&](std::wstring_view path) {
            asked.emplace_back(path);
            return ProgramPlaceReading{c.administratorsOnly ? ProgramPlace::AdministratorsOnly
                                                            : ProgramPlace::ChangeableByOthers,
                                       std::wstring(path)};
        });
        // A missing entry has no text before or after, so lack of text alone would pass for a
        // deletion. An entry counts as deleted when it had text at first and has none now.
        EXPECT_EQ(entry.text == std::nullopt && c.entry != std::nullopt, c.deleted);
        EXPECT_EQ(notice, c.deleted ? std::string(kAutostartRemovedNotice) : std::string());
        // The check must be asked once, with the bare program path without quotes and arguments.
        // For an entry without auto the askings are left open; only its survival and the empty
        // notice are tested.
        if (c.entry && isAutoModeEntry(*c.entry)) {
            EXPECT_EQ(asked, std::vector<std::wstring>{std::wstring(entryProgram(*c.entry))});
        }
    }
    // Quoted, the path runs to the closing quote, so the space in "A B" stays inside it; unquoted,
    // the argument after the space is cut off.
    EXPECT_EQ(entryProgram(L"\"C:\\A B\\vextral.exe\" auto"), L"C:\\A B\\vextral.exe");
    EXPECT_EQ(entryProgram(L"C:\\V\\vextral.exe auto"), L"C:\\V\\vextral.exe");
}

}  // namespace
}  // namespace vextral
