#include "edge/companion_folder_win.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <memory>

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

std::wstring uniqueSuffix(int attempt) {
    return std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount64() + static_cast<ULONGLONG>(attempt));
}

// Whether the file system keeps the access list the launcher sets: a folder made with it, just
// now, must read back as trusted. Wine's does not (it answers from the Unix permissions).
bool accessListsKept(const std::wstring& parent) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::wstring probe = parent + L"\\Vextral.probe-" + uniqueSuffix(attempt);
        if (!createWithOwnList(probe)) {
            if (GetLastError() == ERROR_ALREADY_EXISTS) {
                continue;
            }
            return true;  // nothing learned: hold every folder to the full check
        }
        FolderFacts facts;
        const bool read = readFacts(probe, facts) == Presence::Present;
        RemoveDirectoryW(probe.c_str());
        return !read || isTrustedCompanionFolder(facts, true);
    }
    return true;
}

// Moves an untrusted folder (or file, or link) out of the way under a name of its own in the same
// parent; what it holds is kept, never followed or deleted.
bool moveAside(const std::wstring& path) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::wstring aside = path + L".untrusted-" + uniqueSuffix(attempt);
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
    const bool listsKept = accessListsKept(folder);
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
