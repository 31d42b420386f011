// clang-format off
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>
// clang-format on

#include "e2e/process_figures_win.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/unique_handle_win.h"
#include "text/gbk.h"

namespace vextral {
namespace {

// Linux's /proc as Wine's programs see it: the host's root directory is drive Z:.
const std::wstring kProc = L"Z:\\proc\\";

// A whole file of /proc (its size is given as 0, so it is read until it ends); empty when it
// cannot be opened.
std::string readProcFile(const std::wstring& path) {
    const HANDLE opened =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return {};
    }
    const UniqueHandle file(opened);
    std::string text;
    char buffer[16384];
    DWORD read = 0;
    while (ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        text.append(buffer, read);
    }
    return text;
}

// The entries of a folder, "." and ".." left out; -1 when it cannot be listed.
std::int64_t entryCount(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return -1;
    }
    std::int64_t count = 0;
    do {
        const std::wstring name = entry.cFileName;
        count += name != L"." && name != L"..";
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return count;
}

// The open descriptors listed in a /proc/PID/fd folder, and how many of them are open on a file
// whose path holds `mark`: the descriptor's link is followed when it is opened (a pipe or socket
// cannot be opened that way, and counts as no file).
std::pair<std::int64_t, std::int64_t> descriptorCounts(const std::wstring& folder,
                                                       const std::wstring& mark) {
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return {-1, -1};
    }
    std::int64_t all = 0;
    std::int64_t marked = 0;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        ++all;
        const HANDLE file =
            CreateFileW((folder + L"\\" + name).c_str(), 0,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            continue;
        }
        wchar_t path[MAX_PATH * 2] = {};
        const DWORD length = GetFinalPathNameByHandleW(file, path, MAX_PATH * 2, 0);
        CloseHandle(file);
        marked += length > 0 && length < MAX_PATH * 2 &&
                  std::wstring(path).find(mark) != std::wstring::npos;
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return {all, marked};
}

// The sum of the values (in kB) of the named fields of a /proc memory summary, in bytes.
std::int64_t kilobyteFields(const std::string& text, std::initializer_list<const char*> names) {
    std::int64_t total = -1;
    for (const char* name : names) {
        const std::string mark = std::string("\n") + name + ":";
        const std::size_t at = ("\n" + text).find(mark);
        if (at == std::string::npos) {
            return -1;
        }
        total = std::max<std::int64_t>(total, 0) +
                std::strtoll(text.c_str() + at + mark.size() - 1, nullptr, 10) * 1024;
    }
    return total;
}

BOOL CALLBACK countChild(HWND, LPARAM count) {
    ++*reinterpret_cast<std::int64_t*>(count);
    return TRUE;
}

struct WindowCount {
    DWORD processId;
    std::int64_t count;
};

BOOL CALLBACK countWindow(HWND window, LPARAM data) {
    auto* windows = reinterpret_cast<WindowCount*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == windows->processId) {
        ++windows->count;
        EnumChildWindows(window, &countChild, reinterpret_cast<LPARAM>(&windows->count));
    }
    return TRUE;
}

std::int64_t threadCount(DWORD processId) {
    const HANDLE taken = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (taken == INVALID_HANDLE_VALUE) {
        return -1;
    }
    const UniqueHandle snapshot(taken);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    std::int64_t count = 0;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more;
         more = Thread32Next(snapshot.get(), &entry)) {
        count += entry.th32OwnerProcessID == processId;
    }
    return count;
}

// The process's entry in the system's process list: its handles and private bytes.
void readListedFigures(DWORD processId, ProcessFigures& figures) {
    std::vector<unsigned char> list(1 << 20);
    ULONG size = 0;
    NTSTATUS status = 0;
    while ((status = NtQuerySystemInformation(SystemProcessInformation, list.data(),
                                              static_cast<ULONG>(list.size()), &size)) ==
           static_cast<NTSTATUS>(0xC0000004L)) {  // STATUS_INFO_LENGTH_MISMATCH
        list.resize(list.size() * 2);
    }
    if (status != 0) {
        return;
    }
    for (std::size_t at = 0;;) {
        const auto* entry = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(list.data() + at);
        if (HandleToULong(entry->UniqueProcessId) == processId) {
            figures.listedHandles = entry->HandleCount;
            // The commit charge: what Windows' private bytes are.
            figures.listedPrivateBytes =
                static_cast<std::int64_t>(entry->VirtualMemoryCounters.PagefileUsage);
            return;
        }
        if (entry->NextEntryOffset == 0) {
            return;
        }
        at += entry->NextEntryOffset;
    }
}

}  // namespace

namespace {

// Wine writes a process's command line over its loader's, which leaves NULs after it.
std::string withoutTrailingNuls(std::string text) {
    text.erase(text.find_last_not_of('\0') + 1);
    return text;
}

}  // namespace

long linuxProcessId(const std::wstring& program, const std::optional<std::string>& arguments) {
    // The Wine prefix: an entry of this process's Linux environment (entries end in NUL).
    const std::string own = '\0' + readProcFile(kProc + L"self\\environ");
    const std::size_t at = own.find(std::string("\0WINEPREFIX=", 12));
    if (at == std::string::npos) {
        return 0;
    }
    const std::string prefix = own.substr(at, own.find('\0', at + 1) - at + 1);
    const std::u16string path(program.begin(), program.end());
    const std::string commandStart = utf16ToGbk(path) + '\0';
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((kProc + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return 0;
    }
    long found = 0;
    do {
        const std::wstring name = entry.cFileName;
        if (name.empty() || name.find_first_not_of(L"0123456789") != std::wstring::npos) {
            continue;
        }
        const std::string command = readProcFile(kProc + name + L"\\cmdline");
        if (!command.starts_with(commandStart) ||
            (arguments && withoutTrailingNuls(command.substr(commandStart.size())) !=
                              withoutTrailingNuls(*arguments))) {
            continue;
        }
        if (('\0' + readProcFile(kProc + name + L"\\environ")).find(prefix) != std::string::npos) {
            found = std::wcstol(name.c_str(), nullptr, 10);
        }
    } while (found == 0 && FindNextFileW(search, &entry));
    FindClose(search);
    return found;
}

double linuxCpuSeconds(long linuxId) {
    const std::string stat = readProcFile(kProc + std::to_wstring(linuxId) + L"\\stat");
    // The name in parentheses may hold blanks: the fields are counted after its closing one.
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) {
        return -1;
    }
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    // After the name: state (3), ..., utime (14), stime (15).
    for (int number = 3; number < 14; ++number) {
        fields >> field;
    }
    long long user = 0;
    long long system = 0;
    if (!(fields >> user >> system)) {
        return -1;
    }
    // In USER_HZ, which Linux keeps at 100 on every architecture it reports to user space.
    return static_cast<double>(user + system) / 100.0;
}

ProcessFigures readProcessFigures(HANDLE process, DWORD processId, long linuxId) {
    ProcessFigures figures;
    DWORD handles = 0;
    if (GetProcessHandleCount(process, &handles)) {
        figures.handles = handles;
    }
    figures.gdiObjects = GetGuiResources(process, GR_GDIOBJECTS);
    figures.userObjects = GetGuiResources(process, GR_USEROBJECTS);
    figures.threads = threadCount(processId);
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof(memory);
    if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                             sizeof(memory))) {
        figures.privateBytes = static_cast<std::int64_t>(memory.PrivateUsage);
    }
    readListedFigures(processId, figures);
    WindowCount windows{processId, 0};
    EnumWindows(&countWindow, reinterpret_cast<LPARAM>(&windows));
    figures.windows = windows.count;
    if (linuxId != 0) {
        const std::wstring folder = kProc + std::to_wstring(linuxId);
        std::tie(figures.descriptors, figures.revocationCacheDescriptors) =
            descriptorCounts(folder + L"\\fd", L"\\CryptnetUrlCache\\");
        figures.linuxThreads = entryCount(folder + L"\\task");
        figures.linuxPrivateBytes = kilobyteFields(readProcFile(folder + L"\\status"), {"VmData"});
    }
    return figures;
}

ProcessFigures smallestOf(const ProcessFigures& a, const ProcessFigures& b) {
    ProcessFigures least = a;
    for (std::int64_t ProcessFigures::*field :
         {&ProcessFigures::handles, &ProcessFigures::gdiObjects, &ProcessFigures::userObjects,
          &ProcessFigures::threads, &ProcessFigures::privateBytes, &ProcessFigures::listedHandles,
          &ProcessFigures::listedPrivateBytes, &ProcessFigures::windows,
          &ProcessFigures::descriptors, &ProcessFigures::revocationCacheDescriptors,
          &ProcessFigures::linuxThreads, &ProcessFigures::linuxPrivateBytes}) {
        least.*field = std::min(a.*field, b.*field);
    }
    return least;
}

}  // namespace vextral
