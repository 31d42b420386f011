#pragma once

#include <cstdint>
#include <optional>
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
    // When the process started, in the system's ticks (earlier is smaller); nothing when that
    // cannot be read.
    virtual std::optional<std::uint64_t> startTime(ProcessId id) const = 0;
    virtual bool terminateProcess(ProcessId id) = 0;
};

// Lists the processes named like this program (ignoring case) and ends each one, in list order,
// that started before this process: a new copy ends the older ones, and leaves a newer one alone,
// which ends this one. Two copies that started in the same tick count the one with the smaller
// id as the older, so that of copies started together exactly one, the newest, survives. A copy
// whose start cannot be read counts as older, and so does every copy when this process's own
// start cannot be read. Results are ignored: a process that cannot be ended keeps running.
void terminateOtherInstances(ProcessPort& processes);

// The system's processes. Windows build only.
ProcessPort& systemProcessPort();

}  // namespace vextral
