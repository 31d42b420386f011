#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "edge/management/management_client.h"

namespace vextral {

struct AppState;
struct EdgeRun;
class MainWindowPort;

// How often the watch asks the edge for its last registration. A registration shows in the
// window within this and one request's time limit (kManagementTimeLimitMs); one small datagram
// each time costs next to nothing while the launcher idles.
inline constexpr int kConnectionPollMs = 2000;
// An edge that waits for an assigned address never says that its supernode is silent: it only
// asks again. Once it has not registered for this long, the watch says so itself.
inline constexpr int kRegistrationWaitMs = 15000;

struct ConnectionWatchServices {
    MainWindowPort& window;
    AskEdge askEdge;
    // Waits up to this long, or less when the watch is asked to poll at once (the machine woke
    // from sleep); returns how long it waited. The watch's own thread owns no window.
    std::function<int(int milliseconds)> waitForPoll;
};

// The time of the edge's last registration with its supernode ("last_super" of a "timestamps"
// reply, seconds since 1970; 0 while it has never registered); nothing when the reply does not
// tell.
std::optional<std::int64_t> lastRegistrationFromTimestamps(const ManagementReply& reply);

// The connection watch of a run the launcher started, on a thread of its own for as long as the
// run is current. Every kConnectionPollMs it asks the edge when it last registered, and makes
// 运行状态标签 follow the connection beyond what the edge prints: n2n prints its success only at
// its first registration, but its failure at every loss of its supernode.
// - " 正在连接……" becomes " 连接成功！点此查看日志" once the edge has registered.
// - " 连接失败！点此查看日志" becomes the success again once the edge has registered after the
//   failure: later than the last registration the watch saw while no failure was shown. A
//   failure stands while no newer registration does.
// - For an edge that waits for an assigned address (`waitsForAddress`), " 正在连接……" becomes the
//   failure once it has not registered for kRegistrationWaitMs.
// Nothing is shown once the run is not the current one or its stop has begun.
void watchConnection(AppState& app, const ConnectionWatchServices& services, const EdgeRun& run,
                     bool waitsForAddress);

}  // namespace vextral
