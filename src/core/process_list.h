#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/system_programs.h"

namespace vextral {

using ProcessId = std::uint32_t;

// Compares two image file names character by character; unless caseSensitive, two ASCII letters
// that differ only in case count as equal (other characters must match exactly).
bool processNameEquals(std::u16string_view left, std::u16string_view right, bool caseSensitive);

// --- Windows build only ---

// Ids of the running processes whose image file name equals `imageName` (GBK), in snapshot
// order. Empty when no process snapshot could be taken.
std::vector<ProcessId> listProcessIdsByName(std::string_view imageName, bool caseSensitive);

// When the process started (FILETIME ticks); nothing when it cannot be opened or read.
std::optional<std::uint64_t> processStartTime(ProcessId id);

// Whether a process with this image file name (GBK) runs, ignoring ASCII case.
bool isProcessRunning(std::string_view imageName);
// The id of the first such process in the snapshot; 0 when none runs or no snapshot was taken.
ProcessId firstProcessId(std::string_view imageName);

// Tells the process to end with exit code 0; id 0 means this process (which then ends at once).
// False when the process cannot be opened for termination or the termination call fails.
bool terminateProcess(ProcessId id);

// Ends every other process whose image file name equals this program's, ignoring ASCII case,
// that started before this one (see terminateOtherInstances(ProcessPort&)).
void terminateOtherInstances();

// This program's full path, wide as the system gives it (any length, every character kept).
std::wstring ownExecutablePath();
// This program's file name with extension, GBK, for comparisons with process names.
std::string ownExecutableName();

// Starts a program of the system folder with a hidden window and does not wait for it. False
// when it cannot start.
bool startHidden(const SystemProgramRun& run);

}  // namespace vextral
