/*
 * Finds an already running copy of a given program and keeps it open by handle, so that it can be
 * watched, waited for and ended. findRunningProgram lists candidates by file name, opens each one,
 * and checks through the opened handle that it still runs, that its image path matches and that
 * its token carries administrator rights. The first to pass goes into a WinHeldProcess with its
 * id. The checks follow the opening because a listed id may by then belong to another process.
 */
#include "core/held_process_win.h"

#include <string>

#include "core/process_rights.h"
#include "text/gbk.h"

namespace vextral {
namespace {

// The buffer grows fourfold from MAX_PATH, so the four attempts offer 260, 1040, 4160 and 16640
// characters. A failure gives an empty path, which equals no real program path, so
// findRunningProgram passes that process over.
std::wstring imagePath(HANDLE process) {
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Goes in as the buffer's capacity and comes back as the path's length without the
        // terminator, so it is set anew for each attempt.
        DWORD size = static_cast<DWORD>(path.size());
        if (QueryFullProcessImageNameW(process, 0, path.data(), &size)) {
            path.resize(size);
            return path;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            return std::wstring();
        }
        path.resize(path.size() * 4);
    }
    return std::wstring();
}

// Compares by character value, independent of the locale; TRUE ignores case. Only the spelling
// counts: a short 8.3 name and the long name of one file are different here.
bool samePath(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

bool WinHeldProcess::isRunning() const {
    // A zero timeout only asks for the state and returns at once. Without a handle the process
    // counts as ended, in line with waitForEnd.
    return process_ && *process_ && WaitForSingleObject(process_->get(), 0) == WAIT_TIMEOUT;
}

bool WinHeldProcess::waitForEnd(int milliseconds) {
    return !process_ || !*process_ ||
           WaitForSingleObject(process_->get(), static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0;
}

bool WinHeldProcess::terminate() {
    // The system ends a process asynchronously, so a true result means the end was set going;
    // waitForEnd tells when it is complete.
    return process_ && *process_ && TerminateProcess(process_->get(), 1) != FALSE;
}

namespace {

// What the process's token says; nothing when it cannot be read.
ProcessRights rightsOf(HANDLE process) {
    ProcessRights rights;
    HANDLE opened = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &opened)) {
        return rights;
    }
    const UniqueHandle token(opened);
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    rights.elevated =
        GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof(elevation), &size) &&
        elevation.TokenIsElevated != 0;
    // The system writes the SID behind the TOKEN_USER that points to it, so the buffer has room
    // for both.
    BYTE userBuffer[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_USER)] = {};
    rights.system =
        GetTokenInformation(token.get(), TokenUser, userBuffer, sizeof(userBuffer), &size) &&
        IsWellKnownSid(reinterpret_cast<TOKEN_USER*>(userBuffer)->User.Sid, WinLocalSystemSid);
    // CheckTokenMembership needs an impersonation token.
    HANDLE duplicated = nullptr;
    if (DuplicateToken(token.get(), SecurityIdentification, &duplicated)) {
        const UniqueHandle identification(duplicated);
        BYTE administrators[SECURITY_MAX_SID_SIZE] = {};
        DWORD sidSize = sizeof(administrators);
        BOOL member = FALSE;
        // Counts the group only where it is enabled: in the filtered token of a non-elevated
        // administrator it is present for denying only, and the answer is no.
        rights.administratorsEnabled =
            CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &sidSize) &&
            CheckTokenMembership(identification.get(), administrators, &member) && member;
    }
    return rights;
}

}  // namespace

std::shared_ptr<HeldProcess> findRunningProgram(std::wstring_view programPath) {
    const std::size_t slash = programPath.find_last_of(L"\\/");
    const std::wstring_view fileName =
        slash == std::wstring_view::npos ? programPath : programPath.substr(slash + 1);
    const std::string gbkName = utf16ToGbk(std::u16string(fileName.begin(), fileName.end()));
    for (const ProcessId id : listProcessIdsByName(gbkName, false)) {
        // The waits need SYNCHRONIZE, terminate needs PROCESS_TERMINATE, and the image path and
        // token need the query right. A process that refuses any of them is skipped.
        const HANDLE opened = OpenProcess(
            SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
        if (opened == nullptr) {
            continue;
        }
        auto process = std::make_shared<UniqueHandle>(opened);
        if (WaitForSingleObject(opened, 0) == WAIT_TIMEOUT &&
            samePath(imagePath(opened), programPath) &&
            runsWithAdministratorRights(rightsOf(opened))) {
            return std::make_shared<WinHeldProcess>(std::move(process), id);
        }
    }
    return nullptr;
}

}  // namespace vextral
