#include "settings/registry_settings_store.h"

#include <optional>
#include <utility>
#include <vector>

#include "settings/machine_registry.h"
#include "settings/settings_key_access.h"

namespace vextral {

namespace {

// The key itself: the key text without its final backslash.
std::string keyOf(std::string_view keyText) {
    return std::string(keyText.ends_with('\\') ? keyText.substr(0, keyText.size() - 1) : keyText);
}

// A stored text, or the default where the value is missing, empty or not text.
std::string textOrDefault(const std::optional<std::string>& text, std::string_view defaultValue) {
    return text && !text->empty() ? *text : std::string(defaultValue);
}

}  // namespace

RegistrySettingsStore::RegistrySettingsStore(std::string keyText) : keyText_(std::move(keyText)) {
    protectMachineKey(keyOf(keyText_), kSettingsKeyAccess);
}

std::string RegistrySettingsStore::readSetting(std::string_view name,
                                               std::string_view defaultValue) const {
    const RegistryValuePath path = settingValuePath(keyText_, name);
    return textOrDefault(readMachineText(path.key, path.valueName), defaultValue);
}

std::vector<std::string> RegistrySettingsStore::readAll(std::span<const Setting> settings) const {
    std::vector<std::string> valueNames;
    std::string key;
    for (const Setting& setting : settings) {
        RegistryValuePath path = settingValuePath(keyText_, setting.name);
        if (!valueNames.empty() && path.key != key) {
            return SettingsStore::readAll(settings);  // names that lead into other keys
        }
        key = std::move(path.key);
        valueNames.push_back(std::move(path.valueName));
    }
    const std::vector<std::optional<std::string>> texts = readMachineTexts(key, valueNames);
    std::vector<std::string> values;
    values.reserve(settings.size());
    for (std::size_t index = 0; index < settings.size(); ++index) {
        values.push_back(textOrDefault(texts[index], settings[index].defaultValue));
    }
    return values;
}

WriteResult RegistrySettingsStore::writeSetting(std::string_view name, std::string_view value) {
    const RegistryValuePath path = settingValuePath(keyText_, name);
    // Made anew when it went, the key gets its list before it holds anything.
    protectMachineKey(keyOf(keyText_), kSettingsKeyAccess);
    return writeMachineText(path.key, path.valueName, value);
}

bool RegistrySettingsStore::deleteSetting(std::string_view name) {
    const RegistryValuePath path = settingValuePath(keyText_, name);
    return deleteMachineValue(path.key, path.valueName);
}

}  // namespace vextral
