/*
 * add() and onRetryTick() both go through attempt(), which calls setRetrying_ only on a change:
 * ten failures in a row start the ticks once.
 */
#include "main_window/tray_icon_keeper.h"

#include <utility>

namespace vextral {

TrayIconKeeper::TrayIconKeeper(std::function<bool()> addIcon, std::function<void(bool)> setRetrying)
    : addIcon_(std::move(addIcon)), setRetrying_(std::move(setRetrying)) {}

void TrayIconKeeper::add() {
    attempt();
}

void TrayIconKeeper::onRetryTick() {
    // A tick arriving after success adds nothing.
    if (!shown_) {
        attempt();
    }
}

void TrayIconKeeper::attempt() {
    shown_ = addIcon_();
    // Retry exactly while the icon is missing.
    if (retrying_ != !shown_) {
        retrying_ = !shown_;
        setRetrying_(retrying_);
    }
}

}  // namespace vextral
