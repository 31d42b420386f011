#pragma once

#include <functional>
#include <optional>

#include "edge/management_client.h"

namespace vextral {

struct AppState;
struct EdgeRun;
class MainWindowPort;

// An edge that waits for an assigned address never says that its supernode is silent: it only
// asks again. So the watch asks it, kRegistrationWaitMs after the start, whether it has
// registered, and again every kRegistrationPollMs until it has.
inline constexpr int kRegistrationWaitMs = 15000;
inline constexpr int kRegistrationPollMs = 3000;

struct RegistrationWatchServices {
    MainWindowPort& window;
    AskEdge askEdge;
    // Waits this long (the watch's own thread owns no window).
    std::function<void(int milliseconds)> sleep;
};

// Whether an edge's "timestamps" reply says it has registered with its supernode ("last_super"
// is no longer 0); nothing when the reply does not tell.
std::optional<bool> registeredFromTimestamps(const ManagementReply& reply);

// The watch of a run started without a fixed address, on a thread of its own from the start
// until its run is over. While the edge has not registered (or its management port does not
// answer) and 运行状态标签 still says " 正在连接……", the status becomes
// " 连接失败！点此查看日志"; a registration ends the watch, turning the status to
// " 连接成功！点此查看日志" when it still says " 正在连接……" or the failure the watch set itself.
// What the output monitor shows stays otherwise: a registration the edge has since lost is no
// success over a failure it reported. Nothing is shown once the run is not the current one or
// its stop has begun.
void watchRegistration(AppState& app, const RegistrationWatchServices& services,
                       const EdgeRun& run);

}  // namespace vextral
