#pragma once

#include <memory>

#include "text/regex_engine.h"

namespace vextral::regex {

// The matcher's working memory, lent out for one search and then kept for the next, so that a
// search on any thread reuses the stacks an earlier one grew.
//
// A pool shared by all threads under a lock, not a thread_local: MinGW's emulated thread-local
// storage frees a thread's block before the destructors of its objects run at thread exit, and
// those destructors then free memory that is no longer theirs.
class ScratchLease {
  public:
    ScratchLease();
    ~ScratchLease();
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;

    Scratch& operator*() { return *scratch_; }

  private:
    std::unique_ptr<Scratch> scratch_;
};

}  // namespace vextral::regex
