#pragma once

// What a running process holds, read from another process as a soak run reads the launcher's:
// the figures Windows gives for any process, and where Wine answers 0 for another process, what
// Linux shows of the Wine process that runs it.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vextral {

struct ProcessFigures {
    // From Windows' functions for another process.
    std::int64_t handles = -1;       // GetProcessHandleCount
    std::int64_t gdiObjects = -1;    // GetGuiResources(GR_GDIOBJECTS)
    std::int64_t userObjects = -1;   // GetGuiResources(GR_USEROBJECTS)
    std::int64_t threads = -1;       // threads in a Toolhelp snapshot
    std::int64_t privateBytes = -1;  // GetProcessMemoryInfo: PrivateUsage
    // The process's entry in the system's process list (NtQuerySystemInformation), which Task
    // Manager shows: its handles and its private bytes (PagefileUsage, the commit charge).
    std::int64_t listedHandles = -1;
    std::int64_t listedPrivateBytes = -1;
    // The process's windows, top-level and child (a part of its USER objects).
    std::int64_t windows = -1;
    // From Linux, for the Wine process that runs it (-1: no such process found): its open file
    // descriptors (/proc/PID/fd), its threads (/proc/PID/task, Wine's own among them) and its
    // private data (VmData of /proc/PID/status: its writable private mappings, what Wine has
    // committed for the process's memory and Wine's own heap; reserved space is left out, and
    // unlike resident figures it does not move with what the system pages out or in).
    std::int64_t descriptors = -1;
    // Of those, the ones open on a file of Wine's cache of revocation lists (CryptnetUrlCache):
    // Wine 8 leaves one open per certificate revocation check, which WinHttp makes for a request
    // that asks for it, with no handle of the process behind it.
    std::int64_t revocationCacheDescriptors = -1;
    std::int64_t linuxThreads = -1;
    std::int64_t linuxPrivateBytes = -1;
};

// The Linux process id of the Wine process that runs `program` (its image's Windows path, as it
// was started) in this process's Wine prefix: its command line starts with that path and it has
// this process's WINEPREFIX. 0 when there is none, or /proc cannot be read.
// With `arguments`, only a process whose command line holds exactly these after the path (each
// followed by NUL, as /proc gives them; "" for none) counts: the service and the window run the
// same program.
long linuxProcessId(const std::wstring& program,
                    const std::optional<std::string>& arguments = std::nullopt);

// The CPU time, user and system, that Linux has counted for the Wine process `linuxId`, in
// seconds; -1 when /proc cannot be read.
double linuxCpuSeconds(long linuxId);

// One reading of the figures. `linuxId` 0: the Linux figures stay -1.
ProcessFigures readProcessFigures(HANDLE process, DWORD processId, long linuxId);

// Each figure's smallest value of the two: of readings taken while the process is at rest, the
// smallest leaves out what comes and goes (a worker thread that is about to end).
ProcessFigures smallestOf(const ProcessFigures& a, const ProcessFigures& b);

}  // namespace vextral
