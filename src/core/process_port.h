#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/process_list.h"

namespace vextral {

// What terminateOtherInstances needs from the system; the Windows build provides the real one
// (systemProcessPort), tests a fake.
class ProcessPort {
  public:
    virtual ~ProcessPort() = default;
    virtual std::string ownExecutableName() const = 0;
    virtual ProcessId currentProcessId() const = 0;
    virtual std::vector<ProcessId> listProcessIdsByName(std::string_view imageName,
                                                        bool caseSensitive) const = 0;
    virtual bool terminateProcess(ProcessId id) = 0;
};

// Lists the processes named like this program (ignoring case) and ends each one, in list order,
// that is not this process. Results are ignored: a process that cannot be ended keeps running.
void terminateOtherInstances(ProcessPort& processes);

// The system's processes. Windows build only.
ProcessPort& systemProcessPort();

}  // namespace vextral
