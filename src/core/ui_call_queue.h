#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace vextral {

// Carries calls from worker threads to the UI thread and lets each worker wait until its call has
// run there. A worker queues its call and wakes the UI thread; the UI thread runs whatever is
// queued, in the order queued. The wake-up message carries nothing: a message that did not come
// from this queue runs only calls that this process queued itself, so a forged one is harmless.
//
// The UI thread never waits for a worker here, so a worker's wait cannot deadlock it.
class UiCallQueue {
  public:
    // Worker side: queues `call`, calls wake() to make the UI thread run the queue, and returns
    // once the call has run. wake() returns false when the UI thread can no longer be reached
    // (its window is gone); the call is then dropped unless it has already started. True when the
    // call ran. Must not be called on the UI thread (run the call directly there).
    bool runAndWait(const std::function<void()>& call, const std::function<bool()>& wake);

    // UI thread: runs the queued calls, in order, including calls queued while it runs.
    // An exception from a call is stopped here and counts as the call having run.
    void runQueued();

    // UI thread, when its window goes: queued calls are dropped and later ones refused.
    void close();

  private:
    struct Pending {
        const std::function<void()>* call;
        bool done = false;  // ran, or dropped
        bool ran = false;
    };

    std::mutex mutex_;
    std::condition_variable finished_;
    std::deque<Pending*> queue_;
    bool closed_ = false;
};

}  // namespace vextral
