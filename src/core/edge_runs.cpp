/*
 * Keeps the current edge run and decides whose writes may still go out. runMutex_ covers short
 * looks at the record, while writeMutex_ is held for the whole of a gated write, so begin,
 * beginStop and end wait for one in progress. Where both are taken, writeMutex_ comes first; the
 * reverse order could deadlock. Callers hold runs by shared pointer, so a record outlives its time
 * as the current run.
 */
#include "core/edge_runs.h"

#include <utility>

#include "core/held_process.h"

namespace vextral {

std::shared_ptr<const EdgeRun> EdgeRuns::begin(std::shared_ptr<HeldProcess> process,
                                               std::shared_ptr<ConsoleChild> output,
                                               std::string extraParams, std::string groupName,
                                               std::string managementPassword,
                                               std::shared_ptr<TemporaryFile> optionsFile) {
    auto run = std::make_shared<EdgeRun>();
    run->process = std::move(process);
    run->output = std::move(output);
    run->extraParams = std::move(extraParams);
    run->groupName = std::move(groupName);
    run->managementPassword = std::move(managementPassword);
    run->optionsFile = std::move(optionsFile);
    // A write of the run before finishes first: nothing of it lands after the new run began.
    const std::lock_guard writes(writeMutex_);
    const std::lock_guard lock(runMutex_);
    // Counting up before use makes the first number 1, which leaves 0 to mean no run.
    run->number = ++lastNumber_;
    run_ = run;
    return run;
}

std::shared_ptr<const EdgeRun> EdgeRuns::adopt(std::shared_ptr<HeldProcess> process,
                                               std::string extraParams,
                                               std::optional<std::uint64_t> seen,
                                               std::string groupName,
                                               std::string managementPassword) {
    auto run = std::make_shared<EdgeRun>();
    run->process = std::move(process);
    run->extraParams = std::move(extraParams);
    run->groupName = std::move(groupName);
    run->managementPassword = std::move(managementPassword);
    const std::lock_guard lock(runMutex_);
    // With `seen` 4 and run 5 begun meanwhile, run 5 is returned and the process passed in is let
    // go. If run 4 has merely ended, the result is null.
    if (seen && *seen != (run_ ? run_->number : 0)) {
        return run_;
    }
    run->number = ++lastNumber_;
    run_ = run;
    return run;
}

std::shared_ptr<const EdgeRun> EdgeRuns::current() const {
    const std::lock_guard lock(runMutex_);
    return run_;
}

std::uint64_t EdgeRuns::currentNumber() const {
    const std::lock_guard lock(runMutex_);
    return run_ ? run_->number : 0;
}

bool EdgeRuns::currentRuns() const {
    // The copy keeps the process object alive while it is asked outside the lock, even if end()
    // drops the run meanwhile.
    const std::shared_ptr<const EdgeRun> run = current();
    return run && run->process && run->process->isRunning();
}

void EdgeRuns::beginStop(std::uint64_t number) {
    const std::lock_guard writes(writeMutex_);
    const std::lock_guard lock(runMutex_);
    // A late call for an older run must not close the gate of the one that replaced it.
    if (run_ && run_->number == number) {
        stopping_ = number;
    }
}

bool EdgeRuns::stopBegun(std::uint64_t number) const {
    const std::lock_guard lock(runMutex_);
    // end() leaves stopping_ as it is, and numbers are not reused, so the answer holds until the
    // stop of another run begins.
    return stopping_ == number;
}

void EdgeRuns::end(std::uint64_t number) {
    const std::lock_guard writes(writeMutex_);
    const std::lock_guard lock(runMutex_);
    if (run_ && run_->number == number) {
        run_.reset();
    }
}

bool EdgeRuns::whileCurrent(std::uint64_t number, const std::function<void()>& write) {
    const std::lock_guard writes(writeMutex_);
    {
        // runMutex_ is released before the write runs, so `write` may call current() or
        // stopBegun(). It must not call begin, beginStop, end or whileCurrent, which would lock
        // writeMutex_ a second time on the same thread.
        const std::lock_guard lock(runMutex_);
        if (!run_ || run_->number != number || stopping_ == number) {
            return false;
        }
    }
    write();
    return true;
}

}  // namespace vextral
