// What reaches the launcher from the edge's management port (UTF-8 datagrams from the network)
// and from the user's extra options: the reply collector on datagrams cut from the input at each
// 0x1E byte, the peer rows made of its rows, and the request line made from the input taken as
// the extra options.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/list_limit.h"
#include "edge/management/management_reply.h"
#include "edge/management/management_request.h"
#include "fuzz_check.h"
#include "peers/fixed_zone_time.h"
#include "peers/peer_rows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vextral;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    ManagementReplyCollector collector("7");
    for (std::string_view rest = input;;) {
        const std::size_t cut = rest.find('\x1e');
        collector.take(rest.substr(0, cut));
        if (cut == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(cut + 1);
    }
    const bool complete = collector.complete();
    const ManagementReply reply = std::move(collector).finish();
    FUZZ_CHECK(reply.rows.size() <= static_cast<std::size_t>(kListEntryLimit));
    FUZZ_CHECK(complete == (reply.outcome == ManagementOutcome::Answered ||
                            reply.outcome == ManagementOutcome::BadAuth ||
                            reply.outcome == ManagementOutcome::UnknownCommand ||
                            reply.outcome == ManagementOutcome::OtherError));
    FUZZ_CHECK(reply.error.empty() || !reply.answered());
    for (const PeerRow& row : peerRowsFromEdges(reply.rows, FixedZoneTime(8 * 60))) {
        FUZZ_CHECK(row.virtualIp.find('/') == std::string::npos);
        FUZZ_CHECK(row.remoteIp.find(':') == std::string::npos);
    }

    const ManagementTarget target = managementTarget(input);
    for (const ManagementAccess access : {ManagementAccess::Read, ManagementAccess::Write}) {
        if (const auto line = managementRequestLine(access, "7", target.password, "stop")) {
            FUZZ_CHECK(line->size() <= kLongestManagementRequest);
            FUZZ_CHECK(line->find_first_of("\r\n") == std::string::npos);
            FUZZ_CHECK(line->ends_with(" stop"));
        }
    }
    return 0;
}
