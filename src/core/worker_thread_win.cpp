#include <windows.h>

#include <functional>
#include <memory>

#include "core/unique_handle_win.h"
#include "core/worker_thread.h"

namespace vextral {
namespace {

DWORD WINAPI runJob(void* parameter) {
    const std::unique_ptr<std::function<void()>> job(
        static_cast<std::function<void()>*>(parameter));
    try {
        (*job)();
    } catch (...) {
        // The job is over; its results are whatever it had written before.
    }
    return 0;
}

}  // namespace

// A plain system thread: short-lived detached threads of the C++ library's thread layer were
// seen to hang and once to crash inside it under Wine.
bool startWorker(std::function<void()> job) {
    std::unique_ptr<std::function<void()>> owned;
    try {
        owned = std::make_unique<std::function<void()>>(std::move(job));
    } catch (...) {
        return false;  // no memory for the job: it does not run
    }
    const UniqueHandle thread(CreateThread(nullptr, 0, &runJob, owned.get(), 0, nullptr));
    if (!thread) {
        return false;  // the job goes with `owned`
    }
    owned.release();  // the thread owns the job now; the handle is not needed to run it
    return true;
}

}  // namespace vextral
