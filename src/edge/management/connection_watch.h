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
// An edge that waits for an assigned address, or for the first answer of one of two or more
// supernodes, never says that its supernode is silent: it only asks again, also with a fixed
// address. Once a run has not registered for this long, the watch says so itself, whatever its
// address and supernodes.
inline constexpr int kRegistrationWaitMs = 15000;

struct ConnectionWatchServices {
    MainWindowPort& window;
    AskEdge askEdge;
    // Waits up to this long, or less when the watch is asked to poll at once (the machine woke
    // from sleep); returns how long it waited. The watch's own thread owns no window.
    std::function<int(int milliseconds)> waitForPoll;
};

// The time of the edge's last registration with its supernode, from a "timestamps" reply
// (seconds since 1970; 0 while it has never registered); nothing when the reply does not tell.
// n2n prints the reply's three times with the format of a long. An edge built for 32-bit Windows
// with a 64-bit time_t prints them shifted by half a value each: "start_time" shows the low half
// of the start, "last_super" its high half (0 until the year 2106), and "last_p2p" the low half of
// the last registration. So "last_super" tells when it is not 0, and "last_p2p" when it is: an
// edge of either layout that never registered shows 0 in both. (An edge of the right layout that
// heard a peer straight, on its own network, before its supernode answered would read as
// registered at that time.)
std::optional<std::int64_t> lastRegistrationFromTimestamps(const ManagementReply& reply);

// The connection watch of a run the launcher started, on a thread of its own for as long as the
// run is current. Every kConnectionPollMs it asks the edge when it last registered, and makes
// 运行状态标签 follow the connection beyond what the edge prints: n2n prints its success only at
// its first registration, but its failure at every loss of its supernode.
// - " 正在连接……" becomes " 连接成功！点此查看日志" once the edge has registered.
// - " 连接失败！点此查看日志" becomes the success again once the edge has registered after the
//   failure: later than the last registration the watch saw while no failure was shown. A
//   failure stands while no newer registration does.
// - " 正在连接……" becomes the failure once the run has not registered for kRegistrationWaitMs.
// Nothing is shown once the run is not the current one or its stop has begun.
void watchConnection(AppState& app, const ConnectionWatchServices& services, const EdgeRun& run);

}  // namespace vextral
