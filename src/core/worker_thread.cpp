#include "core/worker_thread.h"

#include <thread>

namespace vextral {

bool startWorker(std::function<void()> job) {
    try {
        std::thread([job = std::move(job)] {
            try {
                job();
            } catch (...) {
                // The job is over; its results are whatever it had written before.
            }
        }).detach();
        return true;
    } catch (...) {
        return false;  // no thread could be made: the job does not run
    }
}

}  // namespace vextral
