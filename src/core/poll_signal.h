#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vextral {

// Lets a thread that polls now and then be asked to poll at once: it waits with waitFor, and
// another thread (the UI thread, when the machine wakes from sleep) calls pollNow, which ends
// every wait under way. A thread that is not waiting then is polling already.
class PollSignal {
  public:
    // Waits up to `milliseconds`, or less when pollNow is called; returns how long it waited.
    int waitFor(int milliseconds) {
        const auto started = std::chrono::steady_clock::now();
        std::unique_lock lock(mutex_);
        const std::uint64_t seen = generation_;
        wakeUp_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                         [&] { return generation_ != seen; });
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - started)
                                    .count());
    }

    void pollNow() {
        {
            const std::lock_guard lock(mutex_);
            ++generation_;
        }
        wakeUp_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable wakeUp_;
    std::uint64_t generation_ = 0;
};

}  // namespace vextral
