/*
 * Finds, times and ends processes through the Windows API, and tells this program's own path and
 * name. Lookups by name go through listProcessIdsByName, which walks a snapshot, so an id it
 * returns may have ended by the time it is used. SystemProcessPort passes these same functions on
 * as a ProcessPort, through which terminateOtherInstances reaches the system. Names cross the
 * interface in GBK and are compared in UTF-16.
 */
#include <windows.h>

#include <tlhelp32.h>

#include <memory>
#include <type_traits>

#include "core/hidden_process_win.h"
#include "core/process_list.h"
#include "core/process_port.h"
#include "core/unique_handle_win.h"
#include "text/gbk.h"

namespace vextral {
namespace {

std::u16string toUtf16(const wchar_t* text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// The vextral:: prefix is needed where a method shares its name with the free function: without it
// the method would call itself without end.
class SystemProcessPort final : public ProcessPort {
  public:
    std::string ownExecutableName() const override { return vextral::ownExecutableName(); }
    ProcessId currentProcessId() const override { return GetCurrentProcessId(); }
    std::vector<ProcessId> listProcessIdsByName(std::string_view imageName,
                                                bool caseSensitive) const override {
        return vextral::listProcessIdsByName(imageName, caseSensitive);
    }
    std::optional<std::uint64_t> startTime(ProcessId id) const override {
        return processStartTime(id);
    }
    bool terminateProcess(ProcessId id) override { return vextral::terminateProcess(id); }
};

}  // namespace

std::optional<std::uint64_t> processStartTime(ProcessId id) {
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!process.get() || !GetProcessTimes(process.get(), &created, &exited, &kernel, &user)) {
        return std::nullopt;
    }
    // Joins the two 32-bit halves into one number that can be compared: high 1 and low 5 give
    // 4294967301.
    return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

std::vector<ProcessId> listProcessIdsByName(std::string_view imageName, bool caseSensitive) {
    std::vector<ProcessId> ids;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // This call reports failure as INVALID_HANDLE_VALUE, not as null, so it is tested before the
    // handle is wrapped.
    if (snapshot == INVALID_HANDLE_VALUE) {
        return ids;
    }
    const UniqueHandle snapshotHandle(snapshot);
    const std::u16string wanted = gbkToUtf16(imageName);
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the record's size is filled in first.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (processNameEquals(toUtf16(entry.szExeFile), wanted, caseSensitive)) {
            ids.push_back(entry.th32ProcessID);
        }
    }
    return ids;
}

bool isProcessRunning(std::string_view imageName) {
    return !listProcessIdsByName(imageName, false).empty();
}

// The 0 for "none" must not be passed on to terminateProcess, where 0 means this process.
ProcessId firstProcessId(std::string_view imageName) {
    const std::vector<ProcessId> ids = listProcessIdsByName(imageName, false);
    return ids.empty() ? 0 : ids.front();
}

bool terminateProcess(ProcessId id) {
    if (id == 0) {
        return TerminateProcess(GetCurrentProcess(), 0) != FALSE;
    }
    const UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, id));
    if (!process) {
        return false;
    }
    return TerminateProcess(process.get(), 0) != FALSE;
}

// The argument selects the overload that takes a port, which holds the actual rule.
void terminateOtherInstances() {
    terminateOtherInstances(systemProcessPort());
}

ProcessPort& systemProcessPort() {
    static SystemProcessPort port;
    return port;
}

std::wstring ownExecutablePath() {
    // GetModuleFileNameW cuts the path to the buffer and then returns the buffer's size: grow it
    // until the path fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return std::wstring();
        }
        // Must be strictly less: a path of exactly 260 characters fills the first buffer without
        // its terminator and returns 260. The buffer then doubles to 520 and the next round
        // returns the full path.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::string ownExecutableName() {
    const std::wstring path = ownExecutablePath();
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // kept. An empty path gives an empty name.
    const std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    return utf16ToGbk(std::u16string(name.begin(), name.end()));
}

bool startHidden(const SystemProgramRun& run) {
    // The temporary handle closes at the end of this statement; the started process runs on.
    return startHiddenProcess(run.commandLine,
                              {.program = run.program, .workingDirectory = run.workingDirectory}) !=
           nullptr;
}

}  // namespace vextral
