#include "core/folder_facts_win.h"

#include <aclapi.h>
#include <sddl.h>

#include <memory>

namespace vextral {
namespace {

struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};
using LocalSecurityDescriptor = std::unique_ptr<void, LocalFreeDeleter>;

std::string sidText(PSID sid) {
    LPWSTR text = nullptr;
    if (sid == nullptr || !ConvertSidToStringSidW(sid, &text)) {
        return std::string();
    }
    const std::unique_ptr<wchar_t, LocalFreeDeleter> owner(text);
    const std::wstring wide(text);
    return std::string(wide.begin(), wide.end());  // "S-1-..." is ASCII
}

}  // namespace

Presence readFolderFacts(const std::wstring& path, FolderFacts& facts) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? Presence::Missing
                   : Presence::Unreadable;
    }
    facts.isDirectory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts.isReparsePoint = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (facts.isReparsePoint) {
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

bool onlyAdministratorsCanChange(const std::wstring& path) {
    FolderFacts facts;
    const bool listsKept = volumeKeepsAccessLists(path) && !runsOnWine();
    return readFolderFacts(path, facts) == Presence::Present &&
           onlyAdministratorsCanWrite(facts, listsKept);
}

}  // namespace vextral
