#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "main_window_port/main_window_port.h"
#include "run_core/core_orders.h"

namespace vextral {

// The main window as the run's jobs see it, where the run core has no window of its own (the
// service). The form's values come from the connect order the window sent; what the jobs show
// becomes the core's state (status, address, running look, busy) and its events (a refusal's tip,
// a tray balloon), which go to every window that listens. Calls may come from any thread.
class CoreWindowView final : public MainWindowPort {
  public:
    struct Listener {
        std::function<void(const RunCoreState& state)> stateChanged;
        // A connect or restart refused, with the tip the window shows at its click point.
        std::function<void(std::string_view text)> refused;
        // A balloon of the tray icon; empty removes it.
        std::function<void(std::string_view text)> notice;
    };

    explicit CoreWindowView(Listener listener);

    // Fills the form as the window's user filled it, before the connect job reads it.
    void fillForm(const ConnectOrder& order);
    RunCoreState state() const;

    std::string text(Control control) const override;
    void setText(Control control, std::string_view text) override;
    bool isChecked(Control control) const override;
    void setChecked(Control control, bool checked) override;
    void setEnabled(Control, bool) override {}
    void setVisible(Control, bool) override {}
    void showBusy(bool busy) override;
    std::string startButtonTag() const override;
    void setStartButtonLook(bool running) override;
    void showTip(std::string_view text, bool autoHide) override;
    void showNotice(std::string_view text) override;
    // The window draws its tray image from the running look.
    void setTrayImage(TrayImage) override {}
    // The core has no server box: the window keeps the list, the order names the server.
    void clearServerItems() override {}
    int addServerItem(std::string_view) override { return -1; }
    int selectServerItemByPrefix(std::string_view) override { return -1; }
    void selectServerItem(int) override {}
    void setStatusTimerPeriod(int) override {}
    void closeSideWindows() override {}

  private:
    // Runs `change` under the lock and tells the listener when the state it shows has changed.
    template <typename Change>
    void changeState(Change change);

    Listener listener_;
    mutable std::mutex mutex_;
    // Listeners hear changes in the order they were made.
    std::mutex tellMutex_;
    std::map<Control, std::string> texts_;
    std::map<Control, bool> checks_;
    bool running_ = false;
    int busyJobs_ = 0;
};

}  // namespace vextral
