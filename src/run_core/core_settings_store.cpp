#include "run_core/core_settings_store.h"

#include "run_core/run_core_host.h"

namespace vextral {

std::string CoreSettingsStore::readSetting(std::string_view name,
                                           std::string_view defaultValue) const {
    // What the core keeps from the window (the extra options) only an elevated window reads,
    // from the key itself.
    if (!ask_ || !isWindowReadableSetting(name)) {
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
