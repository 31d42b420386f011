#pragma once

#include <string>
#include <vector>

namespace vextral {

// A group of the caller as Windows gives it: its SID in text form ("S-1-5-32-544") and how the
// token holds it.
struct CallerGroup {
    std::string sid;
    bool enabled = false;
    // Held for deny only: UAC's filtered token holds Administrators so.
    bool denyOnly = false;
};

// Who asks, read from the caller's own token (impersonated at identification level) and, for
// groups joined since logon, from the user's current local group memberships.
struct CallerIdentity {
    std::vector<CallerGroup> tokenGroups;
    // SIDs of the local groups the user belongs to now (they may postdate the token).
    std::vector<std::string> currentLocalGroups;
    // The token is elevated (UAC's full token, or no UAC at all for an administrator).
    bool elevated = false;
    // The user's SID: the server lets each user hold only so many connections.
    std::string userSid;
};

inline constexpr const char* kAdministratorsSid = "S-1-5-32-544";
inline constexpr const char* kNetworkConfigurationOperatorsSid = "S-1-5-32-556";
inline constexpr const char* kNetworkLogonSid = "S-1-5-2";
inline constexpr const char* kInteractiveSid = "S-1-5-4";
inline constexpr const char* kAnonymousSid = "S-1-5-7";

// What a caller may ask of the run core.
enum class CoreRequest {
    ReadState,        // state, run log, peer rows
    ConnectOrStop,    // connect and stop
    SetExtraOptions,  // restart with new extra options (they may hold the VPN key)
};

// The rule: nobody logged on over the network and no anonymous caller gets anything. Reading is
// open to every other caller that the pipe let in. Connect and stop need Administrators (enabled,
// or for deny only as in UAC's filtered token) or Network Configuration Operators, in the token or
// joined since logon. Extra options need an elevated caller that holds Administrators enabled.
bool mayAsk(const CallerIdentity& caller, CoreRequest request);

// The text the window shows when a connect or stop is refused.
inline constexpr const char* kCoreRefusedText =
    " 无权操作：需要管理员或 Network Configuration Operators 组的成员";

}  // namespace vextral
