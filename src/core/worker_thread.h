#pragma once

#include <functional>

namespace vextral {

// Starts `job` on a thread of its own that is never joined. Whatever the job uses must live until
// the process ends. An exception that escapes the job ends the job, never the process: no
// exception crosses the top of a thread. False when no thread could be started: the job does not
// run, and what its caller prepared for it (a look it would restore at its end) is the caller's
// to undo.
bool startWorker(std::function<void()> job);

}  // namespace vextral
