/*
 * Keeps the autostart entry as one text value in the machine registry; reading, writing and
 * deleting address the same key and value name.
 */
#include "ui/run_key_autostart_entry.h"

#include "settings/machine_registry.h"

namespace vextral {

std::optional<std::string> RunKeyAutostartEntry::readEntry() const {
    return readMachineText(kRunKey, kRunValueName);
}

bool RunKeyAutostartEntry::writeEntry(std::string_view text) {
    return writeMachineText(kRunKey, kRunValueName, text);
}

bool RunKeyAutostartEntry::deleteEntry() {
    return deleteMachineValue(kRunKey, kRunValueName);
}

}  // namespace vextral
