#include "edge/companions/companion_folder_win.h"

#include <windows.h>

#include <aclapi.h>
#include <ntsecapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <cstring>
#include <memory>
#include <optional>

#include "core/folder_facts_win.h"
#include "edge/companions/companion_folder_policy.h"

namespace vextral {
namespace {

struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};
using LocalSecurityDescriptor = std::unique_ptr<void, LocalFreeDeleter>;

LocalSecurityDescriptor folderSecurity() {
    const std::string sddl = companionFolderSddl();  // ASCII
    const std::wstring wideSddl(sddl.begin(), sddl.end());
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(wideSddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
        return nullptr;
    }
    return LocalSecurityDescriptor(descriptor);
}

bool createWithOwnList(const std::wstring& path) {
    const LocalSecurityDescriptor security = folderSecurity();
    if (!security) {
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), security.get(), FALSE};
    return CreateDirectoryW(path.c_str(), &attributes) != FALSE;
}

// A name part no one can guess before: another user could otherwise make the folder of that name
// first, and so stop the launcher from moving a folder aside or probing its volume.
std::wstring unpredictableSuffix() {
    unsigned char bytes[16] = {};
    if (!RtlGenRandom(bytes, sizeof(bytes))) {
        LARGE_INTEGER counter{};
        QueryPerformanceCounter(&counter);
        std::memcpy(bytes, &counter, sizeof(counter));
    }
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring suffix;
    for (const unsigned char byte : bytes) {
        suffix += kDigits[byte >> 4];
        suffix += kDigits[byte & 0xF];
    }
    return suffix;
}

// Whether a folder made with the launcher's list, just now, reads back as trusted; nullopt when
// no probe could be made.
std::optional<bool> probeReadsBackTrusted(const std::wstring& parent) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::wstring probe = parent + L"\\Vextral.probe-" + unpredictableSuffix();
        if (!createWithOwnList(probe)) {
            if (GetLastError() == ERROR_ALREADY_EXISTS) {
                continue;
            }
            return std::nullopt;
        }
        FolderFacts facts;
        const bool read = readFolderFacts(probe, facts) == Presence::Present;
        RemoveDirectoryW(probe.c_str());
        return read && isTrustedCompanionFolder(facts, true);
    }
    return std::nullopt;
}

// Moves an untrusted folder (or file, or link) out of the way under a name of its own in the same
// parent; what it holds is kept, never followed or deleted.
bool moveAside(const std::wstring& path) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::wstring aside = path + L".untrusted-" + unpredictableSuffix();
        if (MoveFileExW(path.c_str(), aside.c_str(), 0)) {
            return true;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    // A link that cannot be moved can still be removed: that removes the link only.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && RemoveDirectoryW(path.c_str());
}

bool ensureTrustedFolder(const std::wstring& path, bool listsKept) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        FolderFacts facts;
        switch (readFolderFacts(path, facts)) {
            case Presence::Present:
                if (isTrustedCompanionFolder(facts, listsKept)) {
                    return true;
                }
                [[fallthrough]];
            case Presence::Unreadable:
                if (!moveAside(path)) {
                    return false;
                }
                break;
            case Presence::Missing:
                break;
        }
        // Made here and now with the launcher's own list, inside a trusted parent: trusted as
        // made. A folder someone else made in the meantime is looked at again.
        if (createWithOwnList(path)) {
            return true;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            return false;
        }
    }
    return false;
}

}  // namespace

std::optional<std::wstring> programDataFolder() {
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &path);
    const std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owner(path, &CoTaskMemFree);
    if (FAILED(result) || path == nullptr || *path == L'\0') {
        return std::nullopt;
    }
    std::wstring folder(path);
    while (folder.size() > 3 && folder.back() == L'\\') {
        folder.pop_back();
    }
    return folder;
}

std::optional<std::wstring> prepareCompanionFolder(const std::wstring& base) {
    if (base.empty()) {
        return std::nullopt;
    }
    std::wstring folder = base;
    while (folder.size() > 3 && folder.back() == L'\\') {
        folder.pop_back();
    }
    const AccessListCheck check =
        accessListCheck(volumeKeepsAccessLists(folder), runsOnWine(),
                        runsOnWine() ? std::nullopt : probeReadsBackTrusted(folder));
    if (check == AccessListCheck::Refuse) {
        return std::nullopt;
    }
    const bool listsKept = check == AccessListCheck::Full;
    FolderFacts parent;
    if (readFolderFacts(folder, parent) != Presence::Present ||
        !isTrustedProgramDataFolder(parent, listsKept)) {
        return std::nullopt;
    }
    for (const wchar_t* level : {L"Vextral", L"bin"}) {
        folder += L'\\';
        folder += level;
        if (!ensureTrustedFolder(folder, listsKept)) {
            return std::nullopt;
        }
    }
    return folder + L'\\';
}

}  // namespace vextral
