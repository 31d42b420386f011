#include "core/system_paths_win.h"

#include "core/system_programs.h"

namespace vextral {
namespace {

// The DLLs the program loads by name after start that are not a KnownDLL on every supported
// Windows: its delay-loaded imports and its optional libraries. Its load-time imports are
// KnownDLLs, which the system maps from its own folder whatever the search.
constexpr const wchar_t* kLibrariesLoadedLater[] = {L"winhttp.dll", L"iphlpapi.dll", L"shcore.dll"};

}  // namespace

std::wstring systemDirectory() {
    std::wstring directory(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const UINT length =
            GetSystemDirectoryW(directory.data(), static_cast<UINT>(directory.size()));
        if (length == 0) {
            return std::wstring();
        }
        if (length < directory.size()) {
            directory.resize(length);
            while (directory.size() > 3 && directory.back() == L'\\') {
                directory.pop_back();
            }
            return directory;
        }
        directory.assign(length, L'\0');
    }
    return std::wstring();
}

HMODULE loadSystemLibrary(const wchar_t* fileName) {
    if (HMODULE module = LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        return module;
    }
    // Systems without the search flags refuse them as an invalid parameter: name the file by its
    // full path instead.
    if (GetLastError() != ERROR_INVALID_PARAMETER) {
        return nullptr;
    }
    const std::wstring directory = systemDirectory();
    if (directory.empty()) {
        return nullptr;
    }
    return LoadLibraryExW(systemProgramPath(directory, fileName).c_str(), nullptr,
                          LOAD_WITH_ALTERED_SEARCH_PATH);
}

void restrictDllSearchToSystemFolder() {
    // The current directory leaves the search in any case.
    SetDllDirectoryW(L"");
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    const auto setDefaultDllDirectories =
        reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (setDefaultDllDirectories && setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        return;
    }
    for (const wchar_t* library : kLibrariesLoadedLater) {
        loadSystemLibrary(library);
    }
}

}  // namespace vextral
