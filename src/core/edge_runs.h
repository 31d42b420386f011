#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace vextral {

class ConsoleChild;
class HeldProcess;

// One run of the edge: the process the launcher started (or found running from its own companion
// file and adopted), its output pipe, and the run's number. Numbers grow with every run, so a
// monitor or a stop can tell whether the run it works for is still the current one.
struct EdgeRun {
    std::uint64_t number = 0;
    std::shared_ptr<HeldProcess> process;
    // The edge's output; null for an adopted edge, whose output the launcher cannot read.
    std::shared_ptr<ConsoleChild> output;
};

// The current edge run, if any. A connect begins a run, the watch adopts one, a stop ends it.
// Whatever a run's monitor writes (status, address, log) goes through whileCurrent, so nothing of
// a run that has ended reaches the window or the next run's log.
class EdgeRuns {
  public:
    // Makes the process (with its output, if the launcher reads it) the current run under a new
    // number, and returns that run.
    std::shared_ptr<const EdgeRun> begin(std::shared_ptr<HeldProcess> process,
                                         std::shared_ptr<ConsoleChild> output);
    // Makes an edge found running (with no output the launcher reads) the current run under a
    // new number. Safe on the UI thread: it waits for no write.
    std::shared_ptr<const EdgeRun> adopt(std::shared_ptr<HeldProcess> process);
    // The same, but only while `seen` (what current() gave the caller before it looked for the
    // edge) is still the current run. A run begun meanwhile (a connect that started the very edge
    // the caller found) stays current and is returned instead: adopting in its place would drop
    // everything its monitor writes. Safe on the UI thread.
    std::shared_ptr<const EdgeRun> adoptInPlaceOf(const std::shared_ptr<const EdgeRun>& seen,
                                                  std::shared_ptr<HeldProcess> process);
    // The current run; null when there is none.
    std::shared_ptr<const EdgeRun> current() const;
    // Whether the current run's edge process runs.
    bool currentRuns() const;
    // Ends run `number` when it is still the current one. A write for it in progress finishes
    // first; writes for it after this are dropped. Not on the UI thread (the write it waits for
    // may wait for the UI thread).
    void end(std::uint64_t number);
    // Runs `write` while run `number` is the current one; false (and nothing runs) when it is
    // not. Not on the UI thread, for the same reason.
    bool whileCurrent(std::uint64_t number, const std::function<void()>& write);

  private:
    // With runMutex_ held.
    std::shared_ptr<const EdgeRun> adoptLocked(std::shared_ptr<HeldProcess> process);

    mutable std::mutex runMutex_;  // guards run_ and lastNumber_; held only briefly
    std::mutex writeMutex_;        // one gated write at a time, and end() between them
    std::shared_ptr<const EdgeRun> run_;
    std::uint64_t lastNumber_ = 0;
};

}  // namespace vextral
