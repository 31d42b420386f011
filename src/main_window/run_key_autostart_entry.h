#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main_window/autostart.h"

namespace vextral {

inline constexpr std::string_view kRunKey = "software\\microsoft\\windows\\CurrentVersion\\Run";
inline constexpr std::string_view kRunValueName = "Vextral";

// The autostart entry of older versions: the value "Vextral" of the machine's Run key, 32-bit
// registry view, as wide text. Only start-up's migration to the logon task reads and deletes it
// now (run_value_migration.h). Windows build only. Any thread.
class RunKeyAutostartEntry final : public AutostartEntry {
  public:
    std::optional<std::wstring> readEntry() const override;
    bool writeEntry(std::wstring_view text) override;
    bool deleteEntry() override;
};

}  // namespace vextral
