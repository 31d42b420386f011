#include "core/process_port.h"

namespace vextral {

void terminateOtherInstances(ProcessPort& processes) {
    const ProcessId self = processes.currentProcessId();
    for (const ProcessId id :
         processes.listProcessIdsByName(processes.ownExecutableName(), false)) {
        if (id != self && id != 0) {  // 0 would mean this process itself
            processes.terminateProcess(id);
        }
    }
}

}  // namespace vextral
