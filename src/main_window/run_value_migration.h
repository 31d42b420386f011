#pragma once

#include <string_view>

#include "main_window/autostart.h"

namespace vextral {

// Whether an autostart entry's text starts the program at `programPath`: its path, quoted or
// unquoted (then ended by the text's end or a blank), is that path, ASCII letters compared
// without case as Windows compares file names.
bool entryStartsProgram(std::wstring_view entryText, std::wstring_view programPath);

// What start-up did with an old Run value "Vextral".
enum class RunValueMigration {
    NoValue,      // there is none
    KeptForeign,  // it starts another copy, or not in auto mode: not ours to replace
    Converted,    // the task now starts this launcher and the value is gone
    TaskFailed,   // the task could not be registered: the value stays, to try again next start
    ValueKept,    // the task is registered, but the value could not be deleted
};

// Replaces an old Run value that starts this launcher in auto mode by the logon task: the task is
// registered first and the value deleted after, so autostart is never off on the way.
RunValueMigration migrateRunValue(AutostartEntry& runValue, AutostartEntry& task,
                                  std::wstring_view launcherPath);

}  // namespace vextral
