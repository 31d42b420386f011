/*
 * Moves autostart from the old Run value to the logon task. Both checks on the value's text come
 * before the first write, so a foreign value leaves both entries untouched.
 */
#include "main_window/run_value_migration.h"

#include <optional>
#include <string>

namespace vextral {
namespace {

wchar_t asciiLower(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool sameIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool entryStartsProgram(std::wstring_view entryText, std::wstring_view programPath) {
    // An empty path would otherwise match an empty text, or one that begins with a blank.
    if (programPath.empty()) {
        return false;
    }
    if (entryText.starts_with(L'"')) {
        const std::size_t closing = entryText.find(L'"', 1);
        return closing != std::wstring_view::npos &&
               sameIgnoringAsciiCase(entryText.substr(1, closing - 1), programPath);
    }
    // For the path C:\a.exe the text "C:\a.exe -x" passes and "C:\a.exeb" does not. A text shorter
    // than the path passes here and fails below on its length.
    if (entryText.size() > programPath.size() && entryText[programPath.size()] != L' ') {
        return false;
    }
    return sameIgnoringAsciiCase(entryText.substr(0, programPath.size()), programPath);
}

RunValueMigration migrateRunValue(AutostartEntry& runValue, AutostartEntry& task,
                                  std::wstring_view launcherPath) {
    const std::optional<std::wstring> old = runValue.readEntry();
    if (!old) {
        return RunValueMigration::NoValue;
    }
    if (!entryStartsProgram(*old, launcherPath) || !isAutoModeEntry(*old)) {
        return RunValueMigration::KeptForeign;
    }
    if (!task.writeEntry(autostartEntryText(launcherPath))) {
        return RunValueMigration::TaskFailed;
    }
    // After a failed delete both entries exist; a later run finds the value again and repeats both
    // steps.
    return runValue.deleteEntry() ? RunValueMigration::Converted : RunValueMigration::ValueKept;
}

}  // namespace vextral
