/*
 * Keeps the form and the progress shown in two maps, a flag and a counter guarded by `mutex_`, and
 * condenses them into one state. Text, busy and running changes go through `changeState`, which
 * compares that state before and after and calls the listener on a difference; `fillForm` and
 * `setChecked` store silently. Where both locks are needed, `tellMutex_` is taken first.
 */
#include "run_core/core_window_view.h"

#include <utility>

#include "main_window_port/run_status_texts.h"

namespace vextral {

CoreWindowView::CoreWindowView(Listener listener) : listener_(std::move(listener)) {
    texts_[Control::运行状态标签] = std::string(texts::kStatusIdle);
}

void CoreWindowView::fillForm(const ConnectOrder& order) {
    const std::lock_guard lock(mutex_);
    texts_[Control::服务器框] = order.server;
    texts_[Control::组名称] = order.group;
    checks_[Control::DHCP选择框] = order.assignedAddress;
    checks_[Control::强制中转] = order.forceRelay;
    // With an assigned address the earlier text stays until a job sets another.
    if (!order.assignedAddress) {
        texts_[Control::虚拟IP] = order.fixedAddress;
    }
}

RunCoreState CoreWindowView::state() const {
    const std::lock_guard lock(mutex_);
    const auto textOf = [this](Control control) {
        const auto found = texts_.find(control);
        return found == texts_.end() ? std::string() : found->second;
    };
    return {textOf(Control::运行状态标签), textOf(Control::虚拟IP), running_, busyJobs_ > 0};
}

template <typename Change>
void CoreWindowView::changeState(Change change) {
    // Held through the listener's call, so a listener that sets a text or shows a tip on the same
    // thread would lock it twice. `mutex_` is free by then, so reading the state or a text from
    // the listener works.
    const std::lock_guard tell(tellMutex_);
    const RunCoreState before = state();
    {
        const std::lock_guard lock(mutex_);
        change();
    }
    const RunCoreState after = state();
    if (after != before && listener_.stateChanged) {
        listener_.stateChanged(after);
    }
}

std::string CoreWindowView::text(Control control) const {
    const std::lock_guard lock(mutex_);
    const auto found = texts_.find(control);
    return found == texts_.end() ? std::string() : found->second;
}

void CoreWindowView::setText(Control control, std::string_view text) {
    changeState([&] { texts_[control] = std::string(text); });
}

bool CoreWindowView::isChecked(Control control) const {
    const std::lock_guard lock(mutex_);
    const auto found = checks_.find(control);
    return found != checks_.end() && found->second;
}

void CoreWindowView::setChecked(Control control, bool checked) {
    const std::lock_guard lock(mutex_);
    checks_[control] = checked;
}

void CoreWindowView::showBusy(bool busy) {
    // Jobs can overlap, hence a count: after two starts it is 2, one end leaves 1 and tells
    // nobody, the second gives 0 and the state is no longer busy. An end too many stays at 0.
    changeState([&] { busyJobs_ = busy ? busyJobs_ + 1 : (busyJobs_ > 0 ? busyJobs_ - 1 : 0); });
}

std::string CoreWindowView::startButtonTag() const {
    const std::lock_guard lock(mutex_);
    return running_ ? "1" : "0";
}

void CoreWindowView::setStartButtonLook(bool running) {
    changeState([&] { running_ = running; });
}

void CoreWindowView::showTip(std::string_view text, bool) {
    const std::lock_guard tell(tellMutex_);
    if (listener_.refused) {
        listener_.refused(text);
    }
}

void CoreWindowView::showNotice(std::string_view text) {
    const std::lock_guard tell(tellMutex_);
    if (listener_.notice) {
        listener_.notice(text);
    }
}

}  // namespace vextral
