#include "run_core/pipe_caller_identity_win.h"

#include <lm.h>
#include <sddl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/system_paths_win.h"
#include "core/unique_handle_win.h"

namespace vextral {
namespace {

// Ends the thread's impersonation on every way out. A thread that cannot return to its own token
// would go on working as its caller: the process ends instead.
class ImpersonationGuard {
  public:
    ImpersonationGuard() = default;
    ImpersonationGuard(const ImpersonationGuard&) = delete;
    ImpersonationGuard& operator=(const ImpersonationGuard&) = delete;
    ~ImpersonationGuard() {
        if (!RevertToSelf()) {
            std::abort();
        }
    }
};

struct LocalFreer {
    void operator()(void* memory) const { LocalFree(memory); }
};
struct NetBufferFreer {
    void operator()(void* buffer) const { NetApiBufferFree(buffer); }
};

UniqueHandle openCallerToken(HANDLE pipe) {
    if (!ImpersonateNamedPipeClient(pipe)) {
        return nullptr;
    }
    const ImpersonationGuard revert;
    HANDLE token = nullptr;
    // Opened as the service itself: the client's token may be only an identification token.
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
        return nullptr;
    }
    return UniqueHandle(token);
}

// The token's information of one class; empty when it cannot be read.
std::vector<unsigned char> tokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
    DWORD size = 0;
    GetTokenInformation(token, kind, nullptr, 0, &size);
    if (size == 0) {
        return {};
    }
    // Allocated memory is aligned for any structure the token gives.
    std::vector<unsigned char> bytes(size);
    if (!GetTokenInformation(token, kind, bytes.data(), size, &size)) {
        return {};
    }
    return bytes;
}

// The SID in its text form ("S-1-5-32-544"): ASCII only, so the narrow form is exact.
std::string sidText(PSID sid) {
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text)) {
        return std::string();
    }
    const std::unique_ptr<wchar_t, LocalFreer> owned(text);
    std::string narrow;
    for (const wchar_t* c = text; *c; ++c) {
        if (*c > 0x7F) {
            return std::string();
        }
        narrow.push_back(static_cast<char>(*c));
    }
    return narrow;
}

std::optional<std::vector<CallerGroup>> tokenGroups(HANDLE token) {
    std::vector<unsigned char> bytes = tokenInformation(token, TokenGroups);
    if (bytes.empty()) {
        return std::nullopt;
    }
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(bytes.data());
    std::vector<CallerGroup> result;
    for (DWORD i = 0; i < groups->GroupCount; ++i) {
        const SID_AND_ATTRIBUTES& group = groups->Groups[i];
        std::string sid = sidText(group.Sid);
        if (sid.empty()) {
            return std::nullopt;
        }
        result.push_back(CallerGroup{std::move(sid), (group.Attributes & SE_GROUP_ENABLED) != 0,
                                     (group.Attributes & SE_GROUP_USE_FOR_DENY_ONLY) != 0});
    }
    return result;
}

std::optional<bool> isElevated(HANDLE token) {
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    if (!GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size)) {
        return std::nullopt;
    }
    return elevation.TokenIsElevated != 0;
}

// "DOMAIN\name" of the token's user: the form in which NetUserGetLocalGroups finds a local and a
// domain account alike.
std::wstring accountName(HANDLE token) {
    std::vector<unsigned char> bytes = tokenInformation(token, TokenUser);
    if (bytes.empty()) {
        return std::wstring();
    }
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(bytes.data())->User.Sid;
    DWORD nameSize = 0;
    DWORD domainSize = 0;
    SID_NAME_USE use{};
    LookupAccountSidW(nullptr, sid, nullptr, &nameSize, nullptr, &domainSize, &use);
    if (nameSize == 0) {
        return std::wstring();
    }
    std::wstring name(nameSize, L'\0');
    std::wstring domain(domainSize + 1, L'\0');
    if (!LookupAccountSidW(nullptr, sid, name.data(), &nameSize, domain.data(), &domainSize,
                           &use)) {
        return std::wstring();
    }
    name.resize(nameSize);
    domain.resize(domainSize);
    return domain.empty() ? name : domain + L'\\' + name;
}

std::string groupSid(const wchar_t* groupName) {
    DWORD sidSize = SECURITY_MAX_SID_SIZE;
    std::vector<unsigned char> sid(sidSize);
    DWORD domainSize = 0;
    SID_NAME_USE use{};
    LookupAccountNameW(nullptr, groupName, sid.data(), &sidSize, nullptr, &domainSize, &use);
    std::wstring domain(domainSize + 1, L'\0');
    if (!LookupAccountNameW(nullptr, groupName, sid.data(), &sidSize, domain.data(), &domainSize,
                            &use)) {
        return std::string();
    }
    return sidText(sid.data());
}

// The local groups the user belongs to now, directly or through a global group: a group joined
// after logon is not in the token until the user logs on again. netapi32 is no KnownDLL; it is
// loaded from the system folder before its delay-loaded functions are called, and where it cannot
// be loaded the list stays empty.
std::vector<std::string> currentLocalGroups(HANDLE token) {
    const UniqueLibrary netapi(loadSystemLibrary(L"netapi32.dll"));
    const std::wstring account = accountName(token);
    if (!netapi || account.empty()) {
        return {};
    }
    LOCALGROUP_USERS_INFO_0* groups = nullptr;
    DWORD count = 0;
    DWORD total = 0;
    const NET_API_STATUS status = NetUserGetLocalGroups(
        nullptr, account.c_str(), 0, LG_INCLUDE_INDIRECT, reinterpret_cast<BYTE**>(&groups),
        MAX_PREFERRED_LENGTH, &count, &total);
    const std::unique_ptr<void, NetBufferFreer> owned(groups);
    if (status != NERR_Success || !groups) {
        return {};
    }
    std::vector<std::string> sids;
    for (DWORD i = 0; i < count; ++i) {
        std::string sid = groupSid(groups[i].lgrui0_name);
        if (!sid.empty()) {
            sids.push_back(std::move(sid));
        }
    }
    return sids;
}

std::string userSid(HANDLE token) {
    std::vector<unsigned char> bytes = tokenInformation(token, TokenUser);
    return bytes.empty() ? std::string()
                         : sidText(reinterpret_cast<const TOKEN_USER*>(bytes.data())->User.Sid);
}

std::optional<LUID> logonSession(HANDLE token) {
    TOKEN_STATISTICS statistics{};
    DWORD size = 0;
    if (!GetTokenInformation(token, TokenStatistics, &statistics, sizeof statistics, &size)) {
        return std::nullopt;
    }
    return statistics.AuthenticationId;
}

// Whether the token that wrote to the pipe belongs to the logon session of the client process
// itself. A client that opened the pipe with dynamic tracking is seen by the token of the thread
// that wrote, which it may have set to any token it holds at identification level: its own
// elevated twin (every unelevated program of an administrator can get that one), or another
// user's. Such a token is not the caller.
bool isClientProcessToken(HANDLE pipe, HANDLE callerToken) {
    ULONG clientId = 0;
    if (!GetNamedPipeClientProcessId(pipe, &clientId)) {
        return false;
    }
    const UniqueHandle client(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, clientId));
    HANDLE processToken = nullptr;
    if (!client || !OpenProcessToken(client.get(), TOKEN_QUERY, &processToken)) {
        return false;
    }
    const UniqueHandle ownedProcessToken(processToken);
    const std::optional<LUID> caller = logonSession(callerToken);
    const std::optional<LUID> process = logonSession(processToken);
    return caller && process && caller->LowPart == process->LowPart &&
           caller->HighPart == process->HighPart;
}

}  // namespace

std::optional<CallerIdentity> readPipeCallerIdentity(HANDLE pipe) {
    const UniqueHandle token = openCallerToken(pipe);
    if (!token || !isClientProcessToken(pipe, token.get())) {
        return std::nullopt;
    }
    std::optional<std::vector<CallerGroup>> groups = tokenGroups(token.get());
    const std::optional<bool> elevated = isElevated(token.get());
    if (!groups || !elevated) {
        return std::nullopt;
    }
    CallerIdentity caller;
    caller.userSid = userSid(token.get());
    caller.tokenGroups = std::move(*groups);
    caller.elevated = *elevated;
    caller.currentLocalGroups = currentLocalGroups(token.get());
    return caller;
}

}  // namespace vextral
