#include "core/ui_call_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/worker_thread.h"

namespace vextral {
namespace {

// A UI thread of its own: runs the queue whenever woken, until told to stop.
class FakeUiThread {
  public:
    FakeUiThread() : thread_([this] { loop(); }) {}
    ~FakeUiThread() {
        stop_ = true;
        thread_.join();
    }
    bool wake() {
        woken_ = true;
        return true;
    }
    UiCallQueue queue;

  private:
    void loop() {
        while (!stop_) {
            // The flag is cleared before the queue runs, so a wake-up that arrives during
            // runQueued stays set and brings another pass.
            if (woken_.exchange(false)) {
                queue.runQueued();
            }
            std::this_thread::yield();
        }
        // Picks up a call whose wake-up came after the last look at the flag but before the stop
        // was seen.
        queue.runQueued();
    }
    std::atomic<bool> stop_{false};
    std::atomic<bool> woken_{false};
    // Declared last because the thread starts during construction and loop() at once uses the
    // members above.
    std::thread thread_;
};

TEST(UiCallQueueTest, CallsFromSeveralWorkersRunOnTheUiThreadInEachWorkersOrder) {
    FakeUiThread ui;
    std::thread::id uiThreadSeen;
    std::vector<int> seen;  // touched only by the UI thread
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 4; ++worker) {
        workers.emplace_back([&, worker] {
            for (int i = 0; i < 200; ++i) {
                const bool ran = ui.queue.runAndWait(
                    [&] {
                        uiThreadSeen = std::this_thread::get_id();
                        seen.push_back(worker * 1000 + i);
                    },
                    [&] { return ui.wake(); });
                ASSERT_TRUE(ran);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    ASSERT_EQ(seen.size(), 800u);
    std::vector<int> last(4, -1);
    for (int entry : seen) {
        // An entry of 3005 is worker 3's call 5; starting from -1 lets each worker's call 0 pass.
        EXPECT_GT(entry % 1000, last[static_cast<std::size_t>(entry / 1000)]);
        last[static_cast<std::size_t>(entry / 1000)] = entry % 1000;
    }
    EXPECT_NE(uiThreadSeen, std::this_thread::get_id());
}

TEST(UiCallQueueTest, AWakeUpThatCarriesNothingRunsNothing) {
    UiCallQueue queue;
    queue.runQueued();  // a foreign wake-up with nothing queued
    int runs = 0;
    std::thread worker([&] {
        queue.runAndWait([&] { ++runs; },
                         [&] {
                             // Runs on the worker itself, inside the wake-up, so the call is done
                             // before runAndWait has to wait; the later runQueued must not repeat
                             // it.
                             queue.runQueued();  // delivered at once
                             return true;
                         });
    });
    worker.join();
    queue.runQueued();
    EXPECT_EQ(runs, 1);
}

TEST(UiCallQueueTest, AnUndeliveredCallIsDroppedAndAClosedQueueRefuses) {
    UiCallQueue queue;
    bool ran = false;
    EXPECT_FALSE(queue.runAndWait([&] { ran = true; }, [] { return false; }));
    queue.runQueued();
    EXPECT_FALSE(ran) << "the call was taken back";

    queue.close();
    EXPECT_FALSE(queue.runAndWait([&] { ran = true; }, [] { return true; }));
    EXPECT_FALSE(ran);
}

TEST(UiCallQueueTest, ClosingReleasesAWorkerThatWaits) {
    UiCallQueue queue;
    std::atomic<bool> queued{false};
    std::atomic<bool> returned{false};
    bool result = true;
    std::thread worker([&] {
        result = queue.runAndWait(
            [] {},
            [&] {
                queued = true;
                return true;  // "delivered", but the UI thread goes before running it
            });
        returned = true;
    });
    // Closing earlier could meet a call not yet queued, which would test the refusal instead of
    // the release.
    while (!queued) {
        std::this_thread::yield();
    }
    queue.close();
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_FALSE(result);
}

TEST(UiCallQueueTest, AThrowingCallCountsAsRunAndStopsAtTheQueue) {
    UiCallQueue queue;
    int after = 0;
    std::thread worker([&] {
        queue.runAndWait([] { throw std::runtime_error("handler failed"); },
                         [&] {
                             queue.runQueued();
                             return true;
                         });
        queue.runAndWait([&] { ++after; },
                         [&] {
                             queue.runQueued();
                             return true;
                         });
    });
    worker.join();
    EXPECT_EQ(after, 1);
}

TEST(WorkerThreadTest, AnExceptionEndsTheJobNotTheProcess) {
    std::atomic<bool> finished{false};
    startWorker([] { throw std::runtime_error("job failed"); });
    // An exception leaving a thread's function would call std::terminate, so this second job could
    // not finish; waiting for it also keeps the captured flag alive.
    startWorker([&] { finished = true; });
    while (!finished) {
        std::this_thread::yield();
    }
    SUCCEED();
}

}  // namespace
}  // namespace vextral
