#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_path.h"
#include "settings/settings_store.h"

namespace vextral {

// Settings as text values of one registry key below HKEY_LOCAL_MACHINE, always in the 32-bit
// view (a 64-bit build lands in the redirected software branch, as the 32-bit program does).
// REG_SZ and REG_EXPAND_SZ (expanded) are text; any other type reads as empty. Texts are GBK and
// stored through the wide registry functions, so they are the same on every system code page.
// The key is made, and one made before repaired, with an access list of administrators and SYSTEM
// alone (see settings_key_access.h) when the store is made and before each write.
// Windows build only.
class RegistrySettingsStore final : public SettingsStore {
  public:
    explicit RegistrySettingsStore(std::string keyText = std::string(kSettingsKey));

    std::string readSetting(std::string_view name, std::string_view defaultValue) const override;
    // Settings of one key are read with that key opened once.
    std::vector<std::string> readAll(std::span<const Setting> settings) const override;
    WriteResult writeSetting(std::string_view name, std::string_view value) override;
    bool deleteSetting(std::string_view name) override;

  private:
    std::string keyText_;
};

}  // namespace vextral
