#include "edge/companion_folder_win.h"

#include <windows.h>

#include <aclapi.h>
#include <ntsecapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <cstring>
#include <memory>
#include <optional>

#include "edge/companion_folder_policy.h"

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

std::string sidText(PSID sid) {
    LPWSTR text = nullptr;
    if (sid == nullptr || !ConvertSidToStringSidW(sid, &text)) {
        return std::string();
    }
    const std::unique_ptr<wchar_t, LocalFreeDeleter> owner(text);
    const std::wstring wide(text);
    return std::string(wide.begin(), wide.end());  // "S-1-..." is ASCII
}

enum class Presence { Missing, Present, Unreadable };

// What the system says of the folder. Its security is read only when it is a real folder: a
// link's target is never looked at.
Presence readFacts(const std::wstring& path, FolderFacts& facts) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? Presence::Missing
                   : Presence::Unreadable;
    }
    facts.isDirectory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts.isReparsePoint = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!facts.isDirectory || facts.isReparsePoint) {
        return Presence::Present;
    }
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return Presence::Unreadable;
    }
    const LocalSecurityDescriptor release(descriptor);
    facts.ownerSid = sidText(owner);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    facts.listProtected = GetSecurityDescriptorControl(descriptor, &control, &revision) &&
                          (control & SE_DACL_PROTECTED) != 0;
    for (WORD index = 0; dacl != nullptr && index < dacl->AceCount; ++index) {
        void* entry = nullptr;
        if (!GetAce(dacl, index, &entry)) {
            return Presence::Unreadable;
        }
        const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        AccessEntry read{ace->Header.AceType, ace->Header.AceFlags, ace->Mask, std::string()};
        // Every kind of entry starts its SID where an access-allowed one does, but the launcher
        // needs the SID of allowed entries only: others make the list untrusted anyway.
        if (ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE) {
            read.sid = sidText(const_cast<DWORD*>(&ace->SidStart));
        }
        facts.entries.push_back(read);
    }
    return Presence::Present;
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

bool runsOnWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool volumeKeepsAccessLists(const std::wstring& path) {
    wchar_t root[MAX_PATH] = {};
    DWORD flags = 0;
    return GetVolumePathNameW(path.c_str(), root, MAX_PATH) &&
           GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
           (flags & FILE_PERSISTENT_ACLS) != 0;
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
        const bool read = readFacts(probe, facts) == Presence::Present;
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
        switch (readFacts(path, facts)) {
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
    if (readFacts(folder, parent) != Presence::Present ||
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
