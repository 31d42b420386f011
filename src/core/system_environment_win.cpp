/*
 * Builds environment blocks, each a run of zero-ended entries closed by one more zero.
 * systemEnvironmentBlock asks the system for a block without a user token and falls back to one
 * made from the system folders when that comes back empty. childEnvironment passes the result to
 * environmentWith together with the companion's variables. An empty string is the sign of failure
 * between these steps.
 */
#include "core/system_environment_win.h"

#include <windows.h>

#include <memory>
#include <string_view>

#include "core/app_state.h"
#include "core/system_paths_win.h"
#include "core/system_programs.h"

namespace vextral {
namespace {

// The length of a block up to and with its final zero: two zero characters in a row end it.
std::size_t blockLength(const wchar_t* block) {
    // Each step skips one entry and its zero. For "A=1", "B=2" and the final zero, `end` goes from
    // 0 to 4 to 8 and the result is 9. The block must end in two zeros, or the scan runs past it.
    const wchar_t* end = block;
    while (*end != L'\0') {
        end += std::wstring_view(end).size() + 1;
    }
    return static_cast<std::size_t>(end - block) + 1;
}

// CreateEnvironmentBlock with no user token: the system's variables alone. userenv is no
// KnownDLL, so it is loaded from the system folder by full path.
std::wstring blockOfNoUser() {
    using CreateBlock = BOOL(WINAPI*)(void**, HANDLE, BOOL);
    using DestroyBlock = BOOL(WINAPI*)(void*);
    const HMODULE userenv = loadSystemLibrary(L"userenv.dll");
    if (userenv == nullptr) {
        return std::wstring();
    }
    const auto create = reinterpret_cast<CreateBlock>(
        reinterpret_cast<void*>(GetProcAddress(userenv, "CreateEnvironmentBlock")));
    const auto destroy = reinterpret_cast<DestroyBlock>(
        reinterpret_cast<void*>(GetProcAddress(userenv, "DestroyEnvironmentBlock")));
    void* block = nullptr;
    // FALSE keeps this process's own variables out of the new block.
    if (create == nullptr || destroy == nullptr || !create(&block, nullptr, FALSE) ||
        block == nullptr) {
        return std::wstring();
    }
    // The block is the system's memory: the return below copies it before `owned` destroys it.
    const std::unique_ptr<void, DestroyBlock> owned(block, destroy);
    const auto* text = static_cast<const wchar_t*>(block);
    return std::wstring(text, blockLength(text));
}

std::wstring windowsDirectory() {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
    // When the buffer is too small the call returns the size it needs, so a length of MAX_PATH or
    // more means `folder` holds no usable path.
    return length == 0 || length >= MAX_PATH ? std::wstring() : std::wstring(folder, length);
}

std::wstring blockOfSystemFolders() {
    const std::wstring system = systemDirectory();
    const std::wstring windows = windowsDirectory();
    // With C:\Windows, SystemDrive becomes "C:".
    return environmentWith({}, {{L"SystemRoot", windows},
                                {L"windir", windows},
                                {L"SystemDrive", windows.substr(0, 2)},
                                {L"Path", system + L';' + windows + L';' + system + L"\\Wbem"},
                                {L"ComSpec", systemProgramPath(system, L"cmd.exe")}});
}

}  // namespace

std::wstring systemEnvironmentBlock() {
    std::wstring block = blockOfNoUser();
    return block.empty() ? blockOfSystemFolders() : block;
}

std::wstring childEnvironment(std::wstring_view companionFolder, std::wstring_view edgeKey) {
    std::wstring commandShell;
    // back() below needs a folder that is not empty; without one, commandShell stays empty.
    if (!companionFolder.empty()) {
        commandShell = std::wstring(companionFolder);
        if (commandShell.back() != L'\\') {
            commandShell += L'\\';
        }
        commandShell.append(kCommandShellFileName.begin(), kCommandShellFileName.end());
    }
    std::vector<EnvironmentVariable> variables = companionVariables(
        {.tempDirectory = companionFolder, .commandShell = commandShell, .edgeKey = edgeKey});
#ifdef VEXTRAL_SIMULATION_BUILD
    const std::unique_ptr<wchar_t, decltype(&FreeEnvironmentStringsW)> own(
        GetEnvironmentStringsW(), &FreeEnvironmentStringsW);
    if (own) {
        const std::vector<EnvironmentVariable> switches = variablesNamedWith(
            std::wstring_view(own.get(), blockLength(own.get())), L"VEXTRAL_FAKE_");
        variables.insert(variables.end(), switches.begin(), switches.end());
    }
#endif
    return environmentWith(systemEnvironmentBlock(), variables);
}

}  // namespace vextral
