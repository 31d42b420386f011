#include "core/ui_call_queue.h"

#include <algorithm>

namespace vextral {

bool UiCallQueue::runAndWait(const std::function<void()>& call, const std::function<bool()>& wake) {
    Pending pending{&call};
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return false;
        }
        queue_.push_back(&pending);
    }
    const bool woken = wake();

    std::unique_lock lock(mutex_);
    if (!woken) {
        // Not delivered: take the call back unless the UI thread has already taken it (through
        // another wake-up), in which case it is waited for below.
        auto queued = std::find(queue_.begin(), queue_.end(), &pending);
        if (queued != queue_.end()) {
            queue_.erase(queued);
            return false;
        }
    }
    // The call may still be running: it can pump messages and so be running when the wake-up
    // message returns.
    finished_.wait(lock, [&] { return pending.done; });
    return pending.ran;
}

void UiCallQueue::runQueued() {
    for (;;) {
        Pending* next = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) {
                return;
            }
            next = queue_.front();
            queue_.pop_front();
        }
        try {
            (*next->call)();
        } catch (...) {
            // No exception may cross the UI thread's message dispatch.
        }
        {
            std::lock_guard lock(mutex_);
            next->ran = true;
            next->done = true;
        }
        finished_.notify_all();
    }
}

void UiCallQueue::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    // Nobody runs these any more; their workers return without them.
    for (Pending* pending : queue_) {
        pending->done = true;
    }
    queue_.clear();
    finished_.notify_all();
}

}  // namespace vextral
