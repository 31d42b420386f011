#include "run_core/core_settings_store.h"

namespace vextral {

std::string CoreSettingsStore::readSetting(std::string_view name,
                                           std::string_view defaultValue) const {
    if (!ask_) {
        return local_.readSetting(name, defaultValue);
    }
    const std::optional<SettingReply> reply = ask_(encodeReadSetting(name));
    if (!reply || reply->name != name || reply->text.empty()) {
        return std::string(defaultValue);
    }
    return reply->text;
}

std::vector<std::string> CoreSettingsStore::readAll(std::span<const Setting> settings) const {
    if (!ask_) {
        return local_.readAll(settings);
    }
    return SettingsStore::readAll(settings);
}

WriteResult CoreSettingsStore::writeSetting(std::string_view name, std::string_view value) {
    if (!ask_) {
        return local_.writeSetting(name, value);
    }
    const std::optional<SettingReply> reply =
        ask_(encodeWriteSetting({std::string(name), std::string(value)}));
    if (!reply || reply->name != name) {
        return WriteResult::failed(kCoreUnreachableText);
    }
    return reply->stored ? WriteResult{} : WriteResult::failed(reply->text);
}

bool CoreSettingsStore::deleteSetting(std::string_view name) {
    if (!ask_) {
        return local_.deleteSetting(name);
    }
    // A value stored empty reads as missing.
    return writeSetting(name, "").stored;
}

}  // namespace vextral
