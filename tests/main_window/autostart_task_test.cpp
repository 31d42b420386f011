/*
 * Checks how an autostart entry, a program path with optional arguments, is turned into a logon
 * task and back. The entry text is split into command, arguments and working directory, joined
 * again, and written into task XML whose elements are then looked up by section and name. Matching
 * an entry with a program's path is tested by itself, followed by the migration that moves a Run
 * value into the task. That last part works on in-memory entries whose flags make a write or a
 * deletion fail.
 */
#include "main_window/autostart_task.h"

#include <gtest/gtest.h>

#include "main_window/autostart.h"
#include "main_window/run_value_migration.h"
#include "memory_autostart_entry.h"
#include "task_xml_text.h"

namespace vextral {
namespace {

// The rules of the Run value's entries carry over to the task's action: the entry text goes to
// the action and comes back unchanged, and "auto" is looked for in the same place.
TEST(AutostartTaskAction, EntryTextsMapToTheActionAndBack) {
    const struct {
        std::wstring entry;
        std::wstring command, arguments, workingDirectory;
        bool autoMode;
    } cases[] = {
        {L"\"C:\\Program Files (x86)\\My Tools\\Vextral.exe\" auto",
         L"\"C:\\Program Files (x86)\\My Tools\\Vextral.exe\"", L"auto",
         L"C:\\Program Files (x86)\\My Tools", true},
        {L"\"C:\\Users\\Björn 김\\Desktop\\Vextral.exe\" AUTO",
         L"\"C:\\Users\\Björn 김\\Desktop\\Vextral.exe\"", L"AUTO", L"C:\\Users\\Björn 김\\Desktop",
         true},
        {L"\"C:\\auto\\vextral.exe\"", L"\"C:\\auto\\vextral.exe\"", L"", L"C:\\auto", false},
        {L"\"C:\\V\\vextral.exe\" -x", L"\"C:\\V\\vextral.exe\"", L"-x", L"C:\\V", false},
        {L"\"C:\\Tools\\autovextral.exe\"", L"\"C:\\Tools\\autovextral.exe\"", L"", L"C:\\Tools",
         true},
        // "誠" is one character (its second GBK byte is 0x5C): no backslash there.
        {L"\"C:\\dir\\誠.exe\" auto", L"\"C:\\dir\\誠.exe\"", L"auto", L"C:\\dir", true},
    };
    for (const auto& c : cases) {
        const AutostartTaskAction action = autostartTaskAction(c.entry);
        EXPECT_EQ(action.command, c.command) << c.entry;
        EXPECT_EQ(action.arguments, c.arguments) << c.entry;
        EXPECT_EQ(action.workingDirectory, c.workingDirectory) << c.entry;
        // Joining must give back the very text that was split, the spelling of AUTO included. The
        // auto-mode test then runs on the joined text; autovextral.exe passes it without arguments
        // because the file name is searched too.
        const std::wstring back = autostartEntryTextOfAction(action.command, action.arguments);
        EXPECT_EQ(back, c.entry);
        EXPECT_EQ(isAutoModeEntry(back), c.autoMode) << c.entry;
    }
    // A command registered by someone else without quotes reads as a quoted one.
    EXPECT_EQ(autostartEntryTextOfAction(L"C:\\V\\vextral.exe", L"auto"),
              L"\"C:\\V\\vextral.exe\" auto");
    // Empty arguments add no trailing space after the closing quote.
    EXPECT_EQ(autostartEntryTextOfAction(L"C:\\V\\vextral.exe", L""), L"\"C:\\V\\vextral.exe\"");
}

TEST(AutostartTaskXml, HoldsTheLogonTriggerThePrincipalTheSettingsAndTheAction) {
    // The path holds an ampersand, angle brackets and apostrophes besides the entry's own quotes,
    // so the five characters XML reserves all occur in the command.
    const std::wstring xml =
        autostartTaskXml(L"\"C:\\Tools & <More> 'x'\\vextral.exe\" auto", L"PC\\Björn 김");
    const struct {
        std::wstring section, name, text;
    } items[] = {
        {L"LogonTrigger", L"UserId", L"PC\\Björn 김"},
        {L"LogonTrigger", L"Enabled", L"true"},
        {L"Principal", L"UserId", L"PC\\Björn 김"},
        {L"Principal", L"LogonType", L"InteractiveToken"},
        {L"Principal", L"RunLevel", L"HighestAvailable"},
        {L"Settings", L"DisallowStartIfOnBatteries", L"false"},
        {L"Settings", L"StopIfGoingOnBatteries", L"false"},
        {L"Settings", L"ExecutionTimeLimit", L"PT0S"},
        {L"Settings", L"MultipleInstancesPolicy", L"IgnoreNew"},
        {L"Settings", L"Priority", L"4"},
        {L"Settings", L"AllowStartOnDemand", L"false"},
        // XML's reserved characters of the path come as references.
        {L"Exec", L"Command",
         L"&quot;C:\\Tools &amp; &lt;More&gt; &apos;x&apos;\\vextral.exe&quot;"},
        {L"Exec", L"Arguments", L"auto"},
        {L"Exec", L"WorkingDirectory", L"C:\\Tools &amp; &lt;More&gt; &apos;x&apos;"},
    };
    // The section is part of the lookup because UserId occurs under both LogonTrigger and
    // Principal.
    for (const auto& item : items) {
        EXPECT_EQ(elementText(xml, item.section, item.name), item.text) << item.name;
    }
    // Equal first and last positions mean that the tag does not occur a second time.
    EXPECT_EQ(xml.find(L"<Triggers>"), xml.rfind(L"<Triggers>"));
    EXPECT_EQ(xml.find(L"<LogonTrigger>"), xml.rfind(L"<LogonTrigger>"));  // no other trigger
    EXPECT_EQ(xml.find(L"<Exec>"), xml.rfind(L"<Exec>"));                  // one action
}

TEST(EntryStartsProgram, ComparesTheEntrysPathWithTheProgram) {
    // The spaces in this path rule out cutting an unquoted entry at its first space, which would
    // leave C:\Program. What follows the path decides: a space or the end of the text is accepted,
    // .old is not.
    const std::wstring program = L"C:\\Program Files (x86)\\Vextral\\vextral.exe";
    const struct {
        std::wstring entry;
        bool starts;
    } cases[] = {
        {L"\"C:\\Program Files (x86)\\Vextral\\vextral.exe\" auto", true},
        {L"\"c:\\program files (x86)\\VEXTRAL\\Vextral.EXE\" auto", true},
        {L"C:\\Program Files (x86)\\Vextral\\vextral.exe auto", true},  // unquoted
        {L"C:\\Program Files (x86)\\Vextral\\vextral.exe", true},
        {L"\"C:\\Program Files (x86)\\Vextral\\vextral.exe.old\" auto", false},
        {L"C:\\Program Files (x86)\\Vextral\\vextral.exe.old auto", false},
        {L"\"D:\\Downloads\\vextral.exe\" auto", false},
        {L"\"C:\\Program Files (x86)\\Vextral\\vextral.exe", false},  // no closing quote
        {L"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(entryStartsProgram(c.entry, program), c.starts) << c.entry;
    }
    // Both paths are empty here and so equal as text, yet this must not count as a match.
    EXPECT_FALSE(entryStartsProgram(L"\"\" auto", L""));
}

// Whose Run value becomes the task: only one that starts this launcher in auto mode, and only
// once the task is registered.
TEST(MigrateRunValue, ReplacesOnlyThisLaunchersAutoModeValueAndOnlyOnceTheTaskIsThere) {
    const std::wstring launcher = L"C:\\Users\\Björn\\Vextral\\vextral.exe";
    const std::wstring ours = L"\"" + launcher + L"\" auto";
    // The unquoted AUTO value shows that the task gets the normal form, quoted and with a small
    // auto, not a copy of the old text. In the last row the task is written but the value cannot
    // be deleted, so both stay and the outcome says ValueKept.
    const struct {
        std::optional<std::wstring> runValue;
        bool taskWritable, valueDeletable;
        RunValueMigration outcome;
        std::optional<std::wstring> runValueAfter, taskAfter;
    } cases[] = {
        {std::nullopt, true, true, RunValueMigration::NoValue, std::nullopt, std::nullopt},
        {ours, true, true, RunValueMigration::Converted, std::nullopt, ours},
        {launcher + L" AUTO", true, true, RunValueMigration::Converted, std::nullopt, ours},
        {L"\"D:\\Other\\vextral.exe\" auto", true, true, RunValueMigration::KeptForeign,
         L"\"D:\\Other\\vextral.exe\" auto", std::nullopt},
        {L"\"" + launcher + L"\"", true, true, RunValueMigration::KeptForeign,
         L"\"" + launcher + L"\"", std::nullopt},
        {ours, false, true, RunValueMigration::TaskFailed, ours, std::nullopt},
        {ours, true, false, RunValueMigration::ValueKept, ours, ours},
    };
    for (const auto& c : cases) {
        MemoryAutostartEntry runValue;
        runValue.text = c.runValue;
        runValue.deletable = c.valueDeletable;
        MemoryAutostartEntry task;
        task.writable = c.taskWritable;
        EXPECT_EQ(migrateRunValue(runValue, task, launcher), c.outcome)
            << c.runValue.value_or(L"<none>");
        // Looking at both entries pins down the order of the steps: deleting the value before
        // writing the task would leave the TaskFailed row with neither.
        EXPECT_EQ(runValue.text, c.runValueAfter);
        EXPECT_EQ(task.text, c.taskAfter);
    }
}

}  // namespace
}  // namespace vextral
