#include "edge/companion_folder_win.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <memory>

#include "core/unique_handle_win.h"

namespace vextral {
namespace {

// Owner Administrators; a protected access list (nothing inherited from the parent): full
// control for Administrators and SYSTEM, read and execute for Users, each inherited by the files
// and folders inside.
constexpr wchar_t kFolderSecurity[] =
    L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";

struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};
using LocalSecurityDescriptor = std::unique_ptr<void, LocalFreeDeleter>;

LocalSecurityDescriptor folderSecurity() {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kFolderSecurity, SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
        return nullptr;
    }
    return LocalSecurityDescriptor(descriptor);
}

PACL daclOf(PSECURITY_DESCRIPTOR descriptor) {
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present) {
        return nullptr;
    }
    return dacl;
}

bool sameAccessEntries(PACL found, PACL expected) {
    if (found == nullptr || expected == nullptr || found->AceCount != expected->AceCount) {
        return false;
    }
    for (WORD index = 0; index < expected->AceCount; ++index) {
        void* foundEntry = nullptr;
        void* expectedEntry = nullptr;
        if (!GetAce(found, index, &foundEntry) || !GetAce(expected, index, &expectedEntry)) {
            return false;
        }
        const auto* a = static_cast<const ACCESS_ALLOWED_ACE*>(foundEntry);
        const auto* b = static_cast<const ACCESS_ALLOWED_ACE*>(expectedEntry);
        if (a->Header.AceType != ACCESS_ALLOWED_ACE_TYPE ||
            a->Header.AceType != b->Header.AceType || a->Header.AceFlags != b->Header.AceFlags ||
            a->Mask != b->Mask ||
            !EqualSid(const_cast<DWORD*>(&a->SidStart), const_cast<DWORD*>(&b->SidStart))) {
            return false;
        }
    }
    return true;
}

bool isTrustedOwner(PSID owner) {
    if (owner == nullptr || !IsValidSid(owner)) {
        return false;
    }
    return IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
           IsWellKnownSid(owner, WinLocalSystemSid);
}

enum class FolderState { Missing, Trusted, Untrusted };

FolderState inspectFolder(const std::wstring& path) {
    // The link itself is opened, never what it points to.
    const HANDLE opened =
        CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? FolderState::Missing
                   : FolderState::Untrusted;
    }
    const UniqueHandle folder(opened);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(folder.get(), &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return FolderState::Untrusted;
    }
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR found = nullptr;
    if (GetSecurityInfo(folder.get(), SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &dacl, nullptr, &found) != ERROR_SUCCESS) {
        return FolderState::Untrusted;
    }
    const LocalSecurityDescriptor foundOwner(found);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    const LocalSecurityDescriptor expected = folderSecurity();
    const bool trusted = expected && GetSecurityDescriptorControl(found, &control, &revision) &&
                         (control & SE_DACL_PROTECTED) != 0 && isTrustedOwner(owner) &&
                         sameAccessEntries(dacl, daclOf(expected.get()));
    return trusted ? FolderState::Trusted : FolderState::Untrusted;
}

// Moves an untrusted folder (or file, or link) out of the way under a name of its own in the same
// parent; what it holds is kept, never followed or deleted.
bool moveAside(const std::wstring& path) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::wstring aside = path + L".untrusted-" + std::to_wstring(GetCurrentProcessId()) +
                                   L"-" + std::to_wstring(GetTickCount64() + attempt);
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

bool createTrustedFolder(const std::wstring& path) {
    const LocalSecurityDescriptor security = folderSecurity();
    if (!security) {
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), security.get(), FALSE};
    return CreateDirectoryW(path.c_str(), &attributes) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool ensureTrustedFolder(const std::wstring& path) {
    switch (inspectFolder(path)) {
        case FolderState::Trusted:
            return true;
        case FolderState::Untrusted:
            if (!moveAside(path)) {
                return false;
            }
            break;
        case FolderState::Missing:
            break;
    }
    return createTrustedFolder(path) && inspectFolder(path) == FolderState::Trusted;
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
    if (folder.back() != L'\\') {
        folder += L'\\';
    }
    for (const wchar_t* level : {L"Vextral", L"bin"}) {
        folder += level;
        if (!ensureTrustedFolder(folder)) {
            return std::nullopt;
        }
        folder += L'\\';
    }
    return folder;
}

bool isTrustedCompanionFolder(const std::wstring& path) {
    return inspectFolder(path) == FolderState::Trusted;
}

}  // namespace vextral
