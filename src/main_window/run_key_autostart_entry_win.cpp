/*
 * Keeps the autostart text in one value of the machine's registry: each method passes the same key
 * and value name to the registry helpers.
 */
#include "main_window/run_key_autostart_entry.h"

#include "settings/machine_registry.h"

namespace vextral {

std::optional<std::wstring> RunKeyAutostartEntry::readEntry() const {
    return readMachineWideText(kRunKey, kRunValueName);
}

bool RunKeyAutostartEntry::writeEntry(std::wstring_view text) {
    return writeMachineWideText(kRunKey, kRunValueName, text).stored;
}

bool RunKeyAutostartEntry::deleteEntry() {
    return deleteMachineValue(kRunKey, kRunValueName);
}

}  // namespace vextral
