#include "text/regex_scratch_pool.h"

#include <mutex>
#include <vector>

namespace vextral::regex {
namespace {

// More than the launcher's threads that search at once; a scratch beyond that is freed.
constexpr std::size_t kKeptScratches = 8;

struct Pool {
    std::mutex mutex;
    std::vector<std::unique_ptr<Scratch>> free;
};

// Never destroyed: a search may still end on another thread while the process exits.
Pool& pool() {
    static Pool* const shared = new Pool;
    return *shared;
}

}  // namespace

ScratchLease::ScratchLease() {
    {
        const std::lock_guard lock(pool().mutex);
        if (!pool().free.empty()) {
            scratch_ = std::move(pool().free.back());
            pool().free.pop_back();
        }
    }
    if (!scratch_) {
        scratch_ = std::make_unique<Scratch>();
    }
}

ScratchLease::~ScratchLease() {
    const std::lock_guard lock(pool().mutex);
    if (pool().free.size() < kKeptScratches) {
        pool().free.push_back(std::move(scratch_));
    }
}

}  // namespace vextral::regex
