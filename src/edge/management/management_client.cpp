/*
 * Sends one request to a run's edge and turns the datagrams that come back into a single reply.
 * The run gives port and password, the line goes out on a fresh channel, and a collector is fed
 * until it is complete, the port refuses or time is up.
 */
#include "edge/management/management_client.h"

#include "core/edge_runs.h"

namespace vextral {

ManagementTarget managementTargetOf(const EdgeRun& run) {
    ManagementTarget target = managementTarget(run.extraParams);
    if (!target.passwordGiven && !run.managementPassword.empty()) {
        target.password = run.managementPassword;
    }
    return target;
}

ManagementReply ManagementClient::ask(const EdgeRun& run, ManagementAccess access,
                                      std::string_view command) {
    const ManagementTarget target = managementTargetOf(run);
    const std::string tag = std::to_string(nextTag_.fetch_add(1));
    const std::optional<std::string> line =
        managementRequestLine(access, tag, target.password, command);
    ManagementReply notSent;
    notSent.outcome = ManagementOutcome::NotSent;
    // An option value of 65536 ends here too: cut to 16 bits it is port 0.
    if (!line || target.port == 0) {
        return notSent;
    }
    const std::unique_ptr<ManagementChannel> channel = open_(target.port, kManagementTimeLimitMs);
    if (!channel || !channel->send(*line)) {
        return notSent;
    }
    ManagementReplyCollector collector(tag);
    std::string datagram;
    while (!collector.complete()) {
        const ManagementChannel::Receipt receipt = channel->receive(datagram);
        if (receipt == ManagementChannel::Receipt::Refused) {
            ManagementReply refused;
            refused.outcome = ManagementOutcome::NotListening;
            return refused;
        }
        if (receipt == ManagementChannel::Receipt::TimeUp) {
            // finish() picks the outcome from what has arrived; rows already collected stay in the
            // reply.
            break;
        }
        collector.take(datagram);
    }
    return std::move(collector).finish();
}

}  // namespace vextral
