#include "run_core/caller_rights.h"

#include <algorithm>
#include <string_view>

namespace vextral {

namespace {

const CallerGroup* findTokenGroup(const CallerIdentity& caller, std::string_view sid) {
    const auto found = std::find_if(caller.tokenGroups.begin(), caller.tokenGroups.end(),
                                    [&](const CallerGroup& group) { return group.sid == sid; });
    return found == caller.tokenGroups.end() ? nullptr : &*found;
}

bool isCurrentMember(const CallerIdentity& caller, std::string_view sid) {
    return std::find(caller.currentLocalGroups.begin(), caller.currentLocalGroups.end(), sid) !=
           caller.currentLocalGroups.end();
}

// Held in the token in any way the token can hold it, or joined since logon.
bool belongsTo(const CallerIdentity& caller, std::string_view sid) {
    const CallerGroup* group = findTokenGroup(caller, sid);
    return (group && (group->enabled || group->denyOnly)) || isCurrentMember(caller, sid);
}

bool isShutOut(const CallerIdentity& caller) {
    // A network logon and the anonymous user count whether enabled or deny-only: either way the
    // caller did not log on here.
    return findTokenGroup(caller, kNetworkLogonSid) != nullptr ||
           findTokenGroup(caller, kAnonymousSid) != nullptr;
}

}  // namespace

bool mayAsk(const CallerIdentity& caller, CoreRequest request) {
    if (isShutOut(caller)) {
        return false;
    }
    switch (request) {
        case CoreRequest::ReadState:
            return true;
        case CoreRequest::ConnectOrStop:
            return belongsTo(caller, kAdministratorsSid) ||
                   belongsTo(caller, kNetworkConfigurationOperatorsSid);
        case CoreRequest::SetExtraOptions: {
            const CallerGroup* administrators = findTokenGroup(caller, kAdministratorsSid);
            return caller.elevated && administrators && administrators->enabled &&
                   !administrators->denyOnly;
        }
    }
    return false;
}

}  // namespace vextral
