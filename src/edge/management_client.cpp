/*
 * Carries out one management command against an edge: the port and password come from that edge's
 * own extra parameters, the request line is built from them, and a channel opened for this call
 * alone sends it and collects the datagrams that answer.
 */
#include "edge/management_client.h"

namespace vextral {

ManagementReply ManagementClient::ask(std::string_view extraParams, ManagementAccess access,
                                      std::string_view command) {
    const ManagementTarget target = managementTarget(extraParams);
    const std::string tag = std::to_string(nextTag_.fetch_add(1));
    const std::optional<std::string> line =
        managementRequestLine(access, tag, target.password, command);
    ManagementReply notSent;
    notSent.outcome = ManagementOutcome::NotSent;
    if (!line || target.port == 0) {
        return notSent;
    }
    const std::unique_ptr<ManagementChannel> channel = open_(target.port, kManagementTimeLimitMs);
    // Up to here nothing has reached the edge, so every failure gives NotSent.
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
            // Running out of time keeps the datagrams taken so far: finish() judges them.
            break;
        }
        collector.take(datagram);
    }
    return std::move(collector).finish();
}

}  // namespace vextral
