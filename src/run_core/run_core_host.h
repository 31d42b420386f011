#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "run_core/caller_rights.h"
#include "run_core/core_message.h"
#include "run_core/core_orders.h"

namespace vextral {

struct AppState;
class CoreWindowView;

// What the host starts on the core's own threads; each begins a job and returns at once. A
// connect or stop shows 加载图标 (busy) from its start, so that no second one begins meanwhile.
struct RunCoreJobs {
    // The connect request, with the form the view holds.
    std::function<void()> startConnect;
    // The stop sequence for the current run.
    std::function<void()> startStop;
    // Stores the new extra options and, while a run is on, restarts it with them.
    std::function<void(std::string options)> restartWithOptions;
    // The edge's peer rows as text, or empty when no edge answers.
    std::function<std::string()> peerRows;
};

// What the host answers one message with, and whether the sender is to be dropped (it sent what
// no window of ours sends).
struct RunCoreAnswer {
    std::vector<CoreMessage> replies;
    bool dropSender = false;
};

// The run core as a window reaches it over the pipe: it reads each message, checks who asks
// against what they ask, checks the order's values, and starts the job. The jobs show their
// progress through the view, which tells every listening window.
class RunCoreHost {
  public:
    RunCoreHost(AppState& app, CoreWindowView& view, RunCoreJobs jobs);

    // Messages of several windows are handled one at a time: two connects asked at once start
    // one run.
    RunCoreAnswer handle(const CallerIdentity& caller, const CoreMessage& message);

  private:
    RunCoreAnswer handleOne(const CallerIdentity& caller, const CoreMessage& message);
    RunCoreAnswer connect(const CallerIdentity& caller, const CoreMessage& message);
    RunCoreAnswer stop(const CallerIdentity& caller);
    RunCoreAnswer restart(const CallerIdentity& caller, const CoreMessage& message);

    AppState& app_;
    CoreWindowView& view_;
    RunCoreJobs jobs_;
    std::mutex mutex_;
};

// The tip for a connect to a server entry that is no "host:port".
inline constexpr const char* kServerRefusedText = "服务器地址无效";

// Whether a server entry is "host:port" as the server list holds them: a host of letters, digits,
// '.', '-' and '_', and a port from 1 to 65535.
bool isServerEntry(std::string_view entry);

}  // namespace vextral
