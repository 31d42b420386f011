/*
 * Wraps a request function so that a run with a group name costs two requests: a "communities"
 * read, then the caller's own, sent only when some row's "community" equals the name exactly.
 * Nothing is remembered between calls, so a change of edge on the port shows at the next request.
 */
#include "edge/own_edge_check.h"

#include <algorithm>
#include <utility>

#include "core/edge_runs.h"

namespace vextral {

bool namesCommunity(const ManagementReply& communities, std::string_view groupName) {
    return communities.answered() && std::any_of(communities.rows.begin(), communities.rows.end(),
                                                 [&](const JsonDocument& row) {
                                                     return row.getText("community") == groupName;
                                                 });
}

AskEdge askingOnlyOwnEdge(AskEdge ask) {
    return [ask = std::move(ask)](const EdgeRun& run, ManagementAccess access,
                                  std::string_view command) {
        if (run.groupName.empty()) {
            return ask(run, access, command);
        }
        ManagementReply communities = ask(run, ManagementAccess::Read, "communities");
        // namesCommunity is also false for an unanswered reply, so this test must come first to
        // keep that outcome apart from NotOurEdge.
        if (!communities.answered()) {
            return communities;
        }
        if (!namesCommunity(communities, run.groupName)) {
            ManagementReply notOurs;
            notOurs.outcome = ManagementOutcome::NotOurEdge;
            return notOurs;
        }
        return ask(run, access, command);
    };
}

}  // namespace vextral
