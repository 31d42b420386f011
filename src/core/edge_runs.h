#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/temporary_file.h"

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
    // The extra options it was started with (for an adopted edge: those stored when it was
    // found); its management port and password come from them.
    std::string extraParams;
    // The group (community) it was started for (for an adopted edge: the form's when it was
    // found).
    std::string groupName;
    // The password of its management port that the launcher gave it (for an adopted edge: the
    // one kept for it); empty when its options name their own, or it was given none.
    std::string managementPassword;
    // The file of options that handed the edge its password; null when there was none. Removed
    // once the edge has read it (its first output), and with the run at the latest.
    std::shared_ptr<TemporaryFile> optionsFile;
};

// The current edge run, if any. A connect begins a run, the watch adopts one, a stop ends it.
// Whatever a run's monitor and registration watch write (status, address, log) goes through
// whileCurrent, so nothing of a run that is being stopped or has ended reaches the window or the
// next run's log.
class EdgeRuns {
  public:
    // Makes the process (with its output, if the launcher reads it) the current run under a new
    // number, and returns that run.
    std::shared_ptr<const EdgeRun> begin(std::shared_ptr<HeldProcess> process,
                                         std::shared_ptr<ConsoleChild> output,
                                         std::string extraParams = {}, std::string groupName = {},
                                         std::string managementPassword = {},
                                         std::shared_ptr<TemporaryFile> optionsFile = nullptr);
    // Makes an edge found running (with no output the launcher reads) the current run under a
    // new number, and returns the current run. With `seen` (the number of the current run when
    // the caller looked, 0 for none), nothing is adopted when another run has become current
    // meanwhile: a connect that began its run while the caller looked for an edge found that
    // run's own edge, whose run it keeps. Safe on the UI thread: it waits for no write.
    std::shared_ptr<const EdgeRun> adopt(std::shared_ptr<HeldProcess> process,
                                         std::string extraParams = {},
                                         std::optional<std::uint64_t> seen = std::nullopt,
                                         std::string groupName = {},
                                         std::string managementPassword = {});
    // The current run; null when there is none.
    std::shared_ptr<const EdgeRun> current() const;
    // The current run's number; 0 when there is none.
    std::uint64_t currentNumber() const;
    // Whether the current run's edge process runs.
    bool currentRuns() const;
    // A stop of run `number` has begun: when it is the current one, it stays current (the stop
    // works with it) but takes no more writes. A write for it in progress finishes first. Not on
    // the UI thread.
    void beginStop(std::uint64_t number);
    // Whether a stop of run `number` has begun (also once it has ended). Safe on the UI thread.
    bool stopBegun(std::uint64_t number) const;
    // Ends run `number` when it is still the current one. A write for it in progress finishes
    // first; writes for it after this are dropped. Not on the UI thread (the write it waits for
    // may wait for the UI thread).
    void end(std::uint64_t number);
    // Runs `write` while run `number` is the current one and no stop of it has begun; false (and
    // nothing runs) otherwise. Not on the UI thread, for the same reason.
    bool whileCurrent(std::uint64_t number, const std::function<void()>& write);

  private:
    mutable std::mutex runMutex_;  // guards run_ and lastNumber_; held only briefly
    std::mutex writeMutex_;        // one gated write at a time, and end() between them
    std::shared_ptr<const EdgeRun> run_;
    std::uint64_t lastNumber_ = 0;
    std::uint64_t stopping_ = 0;  // the number of the run whose stop has begun
};

}  // namespace vextral
