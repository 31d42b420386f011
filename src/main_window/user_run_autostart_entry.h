#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main_window/autostart.h"

namespace vextral {

// The autostart entry of the installed program: the value "Vextral" of the user's own Run key,
// which starts the window at logon with the user's own token, hidden (auto mode); the service
// connects at boot by itself. Windows build only. Any thread.
class UserRunAutostartEntry final : public AutostartEntry {
  public:
    std::optional<std::wstring> readEntry() const override;
    bool writeEntry(std::wstring_view text) override;
    bool deleteEntry() override;
};

}  // namespace vextral
