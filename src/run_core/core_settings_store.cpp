/*
 * Routes each settings call to the local store or, once `ask_` is set, to the core as a message. A
 * read of a name the window may not read stays local even then, while a write goes to the core
 * whatever its name. Replies are checked by name before use: a read that fails the check falls
 * back to its default, a write reports a failure.
 */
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
    return valueOf(askOne(encodeReadSetting(name)), name, defaultValue);
}

std::vector<std::string> CoreSettingsStore::readAll(std::span<const Setting> settings) const {
    if (!ask_) {
        return local_.readAll(settings);
    }
    // The window's settings in one batch, the rest from the key itself.
    std::vector<CoreMessage> questions;
    // Both loops must apply the same filter in the same order, because replies are matched to
    // settings by position. For readable A, unreadable B and readable C the questions are A and C:
    // `replies[0]` serves A, B is read locally without moving `next`, and `replies[1]` serves C.
    for (const Setting& setting : settings) {
        if (isWindowReadableSetting(setting.name)) {
            questions.push_back(encodeReadSetting(setting.name));
        }
    }
    const std::vector<std::optional<SettingReply>> replies = ask_(questions);
    std::vector<std::string> values;
    std::size_t next = 0;
    for (const Setting& setting : settings) {
        if (!isWindowReadableSetting(setting.name)) {
            values.push_back(local_.readSetting(setting.name, setting.defaultValue));
            continue;
        }
        // A list shorter than the questions gives the default for the rest instead of reading past
        // its end.
        const std::optional<SettingReply> reply =
            next < replies.size() ? replies[next] : std::nullopt;
        ++next;
        values.push_back(valueOf(reply, setting.name, setting.defaultValue));
    }
    return values;
}

std::optional<SettingReply> CoreSettingsStore::askOne(const CoreMessage& question) const {
    std::vector<std::optional<SettingReply>> replies = ask_({question});
    return replies.empty() ? std::nullopt : std::move(replies.front());
}

std::string CoreSettingsStore::valueOf(const std::optional<SettingReply>& reply,
                                       std::string_view name, std::string_view defaultValue) {
    if (!reply || reply->name != name || reply->text.empty()) {
        return std::string(defaultValue);
    }
    return reply->text;
}

WriteResult CoreSettingsStore::writeSetting(std::string_view name, std::string_view value) {
    if (!ask_) {
        return local_.writeSetting(name, value);
    }
    const std::optional<SettingReply> reply =
        askOne(encodeWriteSetting({std::string(name), std::string(value)}));
    if (!reply || reply->name != name) {
        return WriteResult::failed(kCoreUnreachableText);
    }
    // A refused write carries its reason in the reply's text, the field that holds the value for a
    // read.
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
