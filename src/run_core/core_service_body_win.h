#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/app_state.h"
#include "run_core/core_pipe_server_win.h"
#include "run_core/core_window_view.h"
#include "run_core/edge_jobs_win.h"
#include "run_core/run_core_host.h"
#include "settings/registry_settings_store.h"

namespace vextral {

// The run core as the service holds it: the run's state, its jobs shown through the core's view,
// the host that answers the windows, and the pipe they reach it by. Workers are never joined:
// made once, it lives until the process ends.
class CoreServiceBody {
  public:
    explicit CoreServiceBody(CorePipeServerSettings pipeSettings = {});
    CoreServiceBody(const CoreServiceBody&) = delete;
    CoreServiceBody& operator=(const CoreServiceBody&) = delete;

    // The companion folder and files, the TAP adapter, then the pipe. False when the service
    // cannot serve (no companion folder, or the pipe's name is taken).
    bool start();
    // Once a second until the service stops: the status watch's tick (an edge left running is
    // adopted, one that ended is noticed), and the run log's new lines to every window.
    void tick();
    // The service stops: no window is served any more. The edge runs on, for the next service
    // (an update) to adopt.
    void stop();
    // The machine shuts down: the edge is asked to say goodbye to its supernode.
    void shutDown();

  private:
    void onMessage(const std::shared_ptr<CorePipeConnection>& connection,
                   const CoreMessage& message);
    void onGone(const std::shared_ptr<CorePipeConnection>& connection);
    WriteResult restartWithOptions(std::string options);
    // With 开机自启 on, the service connects by itself with the settings of the last connect,
    // unless an edge left running was adopted.
    void connectAtStart();
    EdgeRowsAnswer peerRows();
    void sendNewLogLines();
    // What the jobs show goes out on a thread of its own, so that no job waits for a window
    // that is slow to read. A state change sends the state as it is when it goes out: a window
    // never ends on an older state than the one its hello got.
    void queueStateChange();
    void queueEvent(CoreMessage event);
    void sendQueued();

    struct Listener {
        std::weak_ptr<CorePipeConnection> connection;
        RunLogMark logMark;
    };

    AppState app_;
    RegistrySettingsStore settings_;
    CorePipeServerSettings pipeSettings_;
    CorePipeServer server_;
    CoreWindowView view_;
    EdgeJobs jobs_;
    RunCoreHost host_;
    // Set by the first tick, which looks for an edge left running.
    std::atomic<bool> edgeLeftRunningLookedFor_{false};
    // The windows that said hello, with what of the run log each has.
    std::mutex listenersMutex_;
    std::map<std::uint64_t, Listener> listeners_;
    // Events for every window, in the order made; nullopt stands for "the state changed".
    std::mutex queueMutex_;
    std::condition_variable queued_;
    std::deque<std::optional<CoreMessage>> queue_;
    // A tick has passed: the run log's new lines are to go out.
    bool logLinesDue_ = false;
};

}  // namespace vextral
