#pragma once

#include <functional>

namespace vextral {

// Keeps the launcher's icon in the notification area. At logon the shell may not be ready when
// the launcher starts hidden, and then refuses the icon; a hidden launcher without an icon could
// not be reached. So while adding fails, the keeper tries again on every retry tick.
class TrayIconKeeper {
  public:
    // addIcon adds the icon and says whether the shell took it; setRetrying starts (true) or
    // stops (false) the retry ticks.
    TrayIconKeeper(std::function<bool()> addIcon, std::function<void(bool)> setRetrying);

    // Adds the icon now (at start-up and whenever the taskbar was re-created).
    void add();
    // A retry tick: tries again, and stops the ticks once the shell took the icon.
    void onRetryTick();
    bool iconShown() const { return shown_; }

  private:
    void attempt();

    std::function<bool()> addIcon_;
    std::function<void(bool)> setRetrying_;
    bool shown_ = false;
    bool retrying_ = false;
};

}  // namespace vextral
