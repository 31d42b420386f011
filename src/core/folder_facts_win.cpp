/*
 * Asks Windows for the facts that the rules in folder_facts judge. readProgramPlace opens the
 * program, takes its final path from the handle, reads the volume, then collects the facts of each
 * folder from the root down and of the file itself, and passes them to judgeProgramPlace. If the
 * program cannot be opened or a step cannot be read, the reading keeps its defaults: changeable by
 * others, with an empty path. Wine is told apart because its access lists cannot be relied on.
 */
#include "core/folder_facts_win.h"

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/unique_handle_win.h"

namespace vextral {
namespace {

// Both the security descriptor and the SID text come from calls whose memory the caller must
// release with LocalFree.
struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};
using LocalSecurityDescriptor = std::unique_ptr<void, LocalFreeDeleter>;

// A null or unconvertible SID gives an empty string, which equals none of the administrators' SIDs
// and so counts as someone else.
std::string sidText(PSID sid) {
    LPWSTR text = nullptr;
    if (sid == nullptr || !ConvertSidToStringSidW(sid, &text)) {
        return std::string();
    }
    // Takes ownership before the copies below, which may throw.
    const std::unique_ptr<wchar_t, LocalFreeDeleter> owner(text);
    const std::wstring wide(text);
    return std::string(wide.begin(), wide.end());  // "S-1-..." is ASCII
}

}  // namespace

// `facts` should come in fresh, since entries are appended to it. Unless the result is Present, it
// may be only partly filled.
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
    // A redirection is refused whatever its access list says, so its owner and entries stay
    // unread.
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
    // `owner` and `dacl` point into the descriptor, so it must stay allocated until the last entry
    // has been read.
    const LocalSecurityDescriptor release(descriptor);
    facts.ownerSid = sidText(owner);
    // A null list lets everyone do everything, whereas a list with no entries lets no one in; the
    // loop below adds nothing for either, so only this flag tells them apart.
    facts.nullList = dacl == nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    facts.listProtected = GetSecurityDescriptorControl(descriptor, &control, &revision) &&
                          (control & SE_DACL_PROTECTED) != 0;
    for (WORD index = 0; dacl != nullptr && index < dacl->AceCount; ++index) {
        void* entry = nullptr;
        // An entry left out could be the very one that lets others write, so the whole reading
        // fails.
        if (!GetAce(dacl, index, &entry)) {
            return Presence::Unreadable;
        }
        const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        AccessEntry read{ace->Header.AceType, ace->Header.AceFlags, ace->Mask, std::string()};
        // Every kind of entry starts its SID where an access-allowed one does, but the launcher
        // needs the SID of allowed entries only: others make the list untrusted anyway.
        if (ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE) {
            // The SID lies inside the entry itself, and SidStart is only its first DWORD, hence
            // the address.
            read.sid = sidText(const_cast<DWORD*>(&ace->SidStart));
        }
        facts.entries.push_back(read);
    }
    return Presence::Present;
}

// Wine's ntdll exports this function and that of Windows does not. GetModuleHandleW takes no
// reference, so there is nothing to release.
bool runsOnWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool volumeKeepsAccessLists(const std::wstring& path) {
    wchar_t root[MAX_PATH] = {};
    DWORD flags = 0;
    // The order matters: the first call fills `root`, with the trailing backslash the second one
    // needs. For a volume mounted in a folder, the root is that folder and not the drive's.
    return GetVolumePathNameW(path.c_str(), root, MAX_PATH) &&
           GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
           (flags & FILE_PERSISTENT_ACLS) != 0;
}

namespace {

constexpr std::wstring_view kLongPathPrefix = L"\\\\?\\";
// A share's path begins with kLongPathPrefix as well, so a match on that one alone does not mean a
// drive.
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";

std::optional<std::wstring> finalPathOf(HANDLE file) {
    std::wstring path(MAX_PATH, L'\0');
    // On success the length leaves out the terminating zero; when the buffer is too small it
    // includes it. A path of 300 characters first answers 301, the buffer grows to that, and the
    // second try returns 300, which is below 301 and ends the loop.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length =
            GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            return std::nullopt;
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length);
    }
    return std::nullopt;
}

VolumeFacts readVolumeFacts(HANDLE file, const std::wstring& finalPath) {
    VolumeFacts volume;
    DWORD flags = 0;
    // Wine is asked about first, so that the volume's flags cannot pass its lists off as kept. If
    // the query below fails, `lists` stays NotKept, which judgeProgramPlace refuses.
    if (runsOnWine()) {
        volume.lists = VolumeFacts::Lists::Unknowable;
    } else if (GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr,
                                             0) &&
               (flags & FILE_PERSISTENT_ACLS) != 0) {
        volume.lists = VolumeFacts::Lists::Kept;
    }
    if (finalPath.starts_with(kLongUncPrefix)) {
        volume.removableOrRemote = true;
    } else {
        // Relies on the caller having checked the prefix: "\\?\C:\Program Files" gives "C:\" from
        // its fifth character on.
        const std::wstring root = finalPath.substr(kLongPathPrefix.size(), 3);  // "C:\"
        const UINT type = GetDriveTypeW(root.c_str());
        volume.removableOrRemote = type == DRIVE_REMOVABLE || type == DRIVE_REMOTE;
    }
    return volume;
}

}  // namespace

ProgramPlaceReading readProgramPlace(const std::wstring& programPath) {
    ProgramPlaceReading reading;
    // Opening without FILE_FLAG_OPEN_REPARSE_POINT follows links, so the handle stands for the
    // real file. Sharing everything lets the open succeed beside other users of the file and does
    // not hinder them.
    const UniqueHandle file(CreateFileW(programPath.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) {
        return reading;
    }
    const std::optional<std::wstring> longPath = finalPathOf(file.get());
    if (!longPath || !longPath->starts_with(kLongPathPrefix)) {
        return reading;
    }
    const VolumeFacts volume = readVolumeFacts(file.get(), *longPath);
    // "\\?\C:\Program Files\Vextral\vextral.exe": each step from the root "C:\" down.
    const std::wstring path = longPath->substr(kLongPathPrefix.size());
    // Stays empty for a path that is not on a drive letter; judgeProgramPlace refuses fewer than
    // three steps.
    std::vector<FolderFacts> steps;
    if (!longPath->starts_with(kLongUncPrefix) && path.size() > 3 && path[1] == L':' &&
        path[2] == L'\\') {
        // For the path above, `end` is 2, then 16, then 24, giving "C:\", "C:\Program Files" and
        // "C:\Program Files\Vextral". No backslash follows the file name, so the program is read
        // after the loop.
        for (std::size_t end = 2; end != std::wstring::npos; end = path.find(L'\\', end + 1)) {
            const bool root = end == 2;
            // The root keeps its backslash, as "C:" would name the current directory on that
            // drive.
            const std::wstring step = root ? path.substr(0, 3) : path.substr(0, end);
            FolderFacts facts;
            if (readFolderFacts(step, facts) != Presence::Present) {
                return reading;
            }
            if (root && facts.isReparsePoint) {
                // The volume itself, which Wine marks as a mount point: nothing above it can
                // redirect it. Its security was not read, so where lists are kept it fails the
                // owner's check.
                facts.isReparsePoint = false;
            }
            steps.push_back(std::move(facts));
        }
        FolderFacts program;
        if (readFolderFacts(path, program) != Presence::Present) {
            return reading;
        }
        // The program must come last: judgeProgramPlace holds the last two steps, its folder and
        // the file, to the stricter rule.
        steps.push_back(std::move(program));
    }
    reading.place = judgeProgramPlace(volume, steps);
    // Set whatever the verdict is, so a filled path alone does not mean that the place was
    // accepted.
    reading.finalPath = path;
    return reading;
}

}  // namespace vextral
