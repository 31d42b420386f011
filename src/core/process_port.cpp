#include "core/process_port.h"

namespace vextral {

namespace {

// Whether `copy` started before `self`, the start time first, then the id.
bool startedBefore(const ProcessPort& processes, ProcessId copy, ProcessId self,
                   std::optional<std::uint64_t> selfStart) {
    const std::optional<std::uint64_t> copyStart = processes.startTime(copy);
    if (!copyStart || !selfStart) {
        return true;
    }
    return *copyStart != *selfStart ? *copyStart < *selfStart : copy < self;
}

}  // namespace

void terminateOtherInstances(ProcessPort& processes) {
    const ProcessId self = processes.currentProcessId();
    const std::optional<std::uint64_t> selfStart = processes.startTime(self);
    for (const ProcessId id :
         processes.listProcessIdsByName(processes.ownExecutableName(), false)) {
        // 0 would mean this process itself.
        if (id != self && id != 0 && startedBefore(processes, id, self, selfStart)) {
            processes.terminateProcess(id);
        }
    }
}

}  // namespace vextral
