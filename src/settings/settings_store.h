#pragma once

#include <string>
#include <string_view>

#include "settings/setting_names.h"
#include "settings/write_result.h"

namespace vextral {

// The user's choices kept between runs, read and written by value name. Every read names its
// default: a value that is missing, empty or not text yields that default. Writes and deletes
// report through their result only: a write that failed gives the system's reason, which the two
// editors (custom servers, extra options) show; no other caller shows anything.
// Implementations are safe to call from any thread; each call touches one value.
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
};

}  // namespace vextral
