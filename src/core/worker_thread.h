#pragma once

#include <functional>

namespace vextral {

// Starts `job` on a thread of its own that is never joined. Whatever the job uses must live until
// the process ends. An exception that escapes the job ends the job, never the process: no
// exception crosses the top of a thread.
void startWorker(std::function<void()> job);

}  // namespace vextral
