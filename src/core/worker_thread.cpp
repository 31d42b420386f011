#include "core/worker_thread.h"

#include <thread>

namespace vextral {

void startWorker(std::function<void()> job) {
    try {
        std::thread([job = std::move(job)] {
            try {
                job();
            } catch (...) {
                // The job is over; its results are whatever it had written before.
            }
        }).detach();
    } catch (...) {
        // No thread could be made: the job does not run, as if it had failed at once.
    }
}

}  // namespace vextral
