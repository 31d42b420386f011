#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/setting_names.h"
#include "settings/write_result.h"

namespace vextral {

// The user's choices kept between runs, read and written by value name. Every read names its
// default: a value that is missing, empty or not text yields that default. Writes and deletes
// report through their result only: a write that failed gives the system's reason, which the two
// editors (custom servers, extra options) show; no other caller shows anything.
// Implementations are safe to call from any thread; each call touches one value (readAll: the
// values it names).
class SettingsStore {
  public:
    virtual ~SettingsStore() = default;

    virtual std::string readSetting(std::string_view name, std::string_view defaultValue) const = 0;
    virtual WriteResult writeSetting(std::string_view name, std::string_view value) = 0;
    // A value or key that does not exist counts as deleted.
    virtual bool deleteSetting(std::string_view name) = 0;

    // A setting of the launcher, read with its own default.
    std::string read(const Setting& setting) const {
        return readSetting(setting.name, setting.defaultValue);
    }

    // Several settings at once, each with its own default, in the order given. A store may read
    // them in one go (the registry's key is opened once).
    virtual std::vector<std::string> readAll(std::span<const Setting> settings) const {
        std::vector<std::string> values;
        values.reserve(settings.size());
        for (const Setting& setting : settings) {
            values.push_back(read(setting));
        }
        return values;
    }
};

}  // namespace vextral
