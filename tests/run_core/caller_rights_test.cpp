/*
 * Runs one table of callers through mayAsk and checks its answer to three requests: reading the
 * state, connecting or stopping, and setting extra options. A caller consists of the groups in its
 * token, the local groups its account is in now, and whether the token is elevated. The rights
 * nest in every row: who may set options may also connect, and who may connect may also read.
 */
#include "run_core/caller_rights.h"

#include <gtest/gtest.h>

namespace vextral {
namespace {

// The flags after the SID are enabled and deny-only; the two helpers give the two states a group
// has in these tokens.
CallerGroup enabled(const char* sid) {
    return {sid, true, false};
}
CallerGroup denyOnly(const char* sid) {
    return {sid, false, true};
}

constexpr const char* kUsers = "S-1-5-32-545";

TEST(CallerRights, WhoMayReadConnectAndSetOptions) {
    // The rows fix these rules. A network or anonymous logon loses everything, even when the
    // network group is there for deny only. Connecting takes the administrators or the network
    // operators group, and administrators count also when deny-only or found only among the
    // current local groups. Options take both an enabled administrators group and an elevated
    // token; either one alone is refused.
    const struct {
        const char* who;
        CallerIdentity caller;
        bool mayRead;
        bool mayConnect;
        bool maySetOptions;
    } cases[] = {
        {"an elevated administrator",
         {{enabled(kAdministratorsSid), enabled(kInteractiveSid), enabled(kUsers)}, {}, true},
         true,
         true,
         true},
        {"an administrator with UAC's filtered token",
         {{denyOnly(kAdministratorsSid), enabled(kInteractiveSid), enabled(kUsers)}, {}, false},
         true,
         true,
         false},
        {"a Network Configuration Operator",
         {{enabled(kNetworkConfigurationOperatorsSid), enabled(kInteractiveSid), enabled(kUsers)},
          {},
          false},
         true,
         true,
         false},
        {"a user made an administrator since logon",
         {{enabled(kInteractiveSid), enabled(kUsers)}, {kAdministratorsSid, kUsers}, false},
         true,
         true,
         false},
        {"a user made a Network Configuration Operator since logon",
         {{enabled(kInteractiveSid), enabled(kUsers)}, {kNetworkConfigurationOperatorsSid}, false},
         true,
         true,
         false},
        {"a plain user",
         {{enabled(kInteractiveSid), enabled(kUsers)}, {kUsers}, false},
         true,
         false,
         false},
        {"a plain user whose token claims elevation",
         {{enabled(kInteractiveSid), enabled(kUsers)}, {}, true},
         true,
         false,
         false},
        {"an elevated token whose administrators group is deny-only",
         {{denyOnly(kAdministratorsSid), enabled(kInteractiveSid)}, {}, true},
         true,
         true,
         false},
        {"an administrator logged on over the network",
         {{enabled(kAdministratorsSid), enabled(kNetworkLogonSid)}, {}, true},
         false,
         false,
         false},
        {"a network logon held for deny only",
         {{enabled(kAdministratorsSid), denyOnly(kNetworkLogonSid)}, {}, true},
         false,
         false,
         false},
        {"the anonymous user", {{enabled(kAnonymousSid)}, {}, false}, false, false, false},
        {"no groups at all", {{}, {}, false}, true, false, false},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(mayAsk(each.caller, CoreRequest::ReadState), each.mayRead) << each.who;
        EXPECT_EQ(mayAsk(each.caller, CoreRequest::ConnectOrStop), each.mayConnect) << each.who;
        EXPECT_EQ(mayAsk(each.caller, CoreRequest::SetExtraOptions), each.maySetOptions)
            << each.who;
    }
}

}  // namespace
}  // namespace vextral
