#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "peers/peer_list.h"
#include "run_core/caller_rights.h"
#include "run_core/core_message.h"
#include "run_core/core_orders.h"
#include "settings/write_result.h"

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
    // Stores the new extra options and, once stored and while a run is on, restarts it with them;
    // gives the write's result.
    std::function<WriteResult(std::string options)> restartWithOptions;
    // The running edge's answer to "edges".
    std::function<EdgeRowsAnswer()> peerRows;
    // The settings key's values: read (empty when missing), and written with the system's reason
    // when not stored.
    std::function<std::string(std::string_view name)> readSetting;
    std::function<WriteResult(std::string_view name, std::string_view value)> writeSetting;
};

// Whether the window may read the setting through the core: the form's values and the custom
// servers, never the extra options (they may hold the VPN key) nor the management password.
bool isWindowReadableSetting(std::string_view name);
// Whether the window may write it: what its own controls and editors store. The group name and
// the fixed address are stored by the connect.
bool isWindowWritableSetting(std::string_view name);
// Whether it may delete it besides (its reset of the settings): what a connect stores, and the
// server list kept from the last load.
bool isWindowDeletableSetting(std::string_view name);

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

    // Messages of several windows are handled one at a time (two connects asked at once start
    // one run), except the peer rows' question, which waits for the edge's port.
    RunCoreAnswer handle(const CallerIdentity& caller, const CoreMessage& message);

  private:
    RunCoreAnswer handleOne(const CallerIdentity& caller, const CoreMessage& message);
    RunCoreAnswer connect(const CallerIdentity& caller, const CoreMessage& message);
    RunCoreAnswer stop(const CallerIdentity& caller);
    RunCoreAnswer peerRows(const CallerIdentity& caller, const CoreMessage& message);
    RunCoreAnswer restart(const CallerIdentity& caller, const CoreMessage& message);
    RunCoreAnswer readSetting(const CoreMessage& message);
    RunCoreAnswer writeSetting(const CallerIdentity& caller, const CoreMessage& message);

    AppState& app_;
    CoreWindowView& view_;
    RunCoreJobs jobs_;
    std::mutex mutex_;
};

// The tip for a connect to a server entry that is no "host:port".
inline constexpr const char* kServerRefusedText = "服务器地址无效";

// Whether a fixed address is four dotted numbers of 0 to 255 (one to three digits each), with an
// optional "/" and a prefix length of 0 to 32: nothing more may reach the edge's "-a".
bool isStrictAddress(std::string_view address);

// Whether a server entry is "host:port" as the server list holds them: a host of letters, digits,
// '.', '-' and '_', and a port from 1 to 65535.
bool isServerEntry(std::string_view entry);

}  // namespace vextral
