#include "settings/registry_settings_store.h"

#include <utility>

#include "settings/machine_registry.h"

namespace vextral {

RegistrySettingsStore::RegistrySettingsStore(std::string keyText) : keyText_(std::move(keyText)) {}

std::string RegistrySettingsStore::readSetting(std::string_view name,
                                               std::string_view defaultValue) const {
    const RegistryValuePath path = settingValuePath(keyText_, name);
    const std::optional<std::string> text = readMachineText(path.key, path.valueName);
    if (!text || text->empty()) {
        return std::string(defaultValue);
    }
    return *text;
}

WriteResult RegistrySettingsStore::writeSetting(std::string_view name, std::string_view value) {
    const RegistryValuePath path = settingValuePath(keyText_, name);
    return writeMachineText(path.key, path.valueName, value);
}

bool RegistrySettingsStore::deleteSetting(std::string_view name) {
    const RegistryValuePath path = settingValuePath(keyText_, name);
    return deleteMachineValue(path.key, path.valueName);
}

}  // namespace vextral
