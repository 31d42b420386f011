#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run_core/core_orders.h"
#include "settings/settings_store.h"

namespace vextral {

// The window's settings. Portable, the program reads and writes the settings key itself.
// Installed, only administrators and SYSTEM may open that key, so the window asks the core: it
// reads the form's values and the custom servers, and writes what its controls and editors store,
// as far as the core lets its caller.
class CoreSettingsStore final : public SettingsStore {
  public:
    // Asks the core questions of one kind at once and gives an answer for each; nothing for one
    // that did not come in time.
    using Ask = std::function<std::vector<std::optional<SettingReply>>(
        const std::vector<CoreMessage>& questions)>;

    explicit CoreSettingsStore(SettingsStore& local) : local_(local) {}

    // From now on through the core. Set before any other thread uses the store.
    void useCore(Ask ask) { ask_ = std::move(ask); }

    std::string readSetting(std::string_view name, std::string_view defaultValue) const override;
    std::vector<std::string> readAll(std::span<const Setting> settings) const override;
    WriteResult writeSetting(std::string_view name, std::string_view value) override;
    bool deleteSetting(std::string_view name) override;

  private:
    std::optional<SettingReply> askOne(const CoreMessage& question) const;
    // A read's value: the default when the answer is missing, empty, or answers another name.
    static std::string valueOf(const std::optional<SettingReply>& reply, std::string_view name,
                               std::string_view defaultValue);

    SettingsStore& local_;
    Ask ask_;
};

// The reason a write through the core gives when the core did not answer.
inline constexpr const char* kCoreUnreachableText = "无法连接 Vextral 服务";

}  // namespace vextral
