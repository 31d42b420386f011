#include "run_core/core_service_body_win.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/worker_thread.h"
#include "edge/companions/companion_folder_win.h"
#include "edge/companions/companions.h"
#include "edge/process/console_process.h"
#include "settings/setting_names.h"

namespace vextral {

namespace {

// How long a restart waits for its stop to end the run before it connects again.
constexpr int kRestartStopWaitMs = 15000;
constexpr int kRestartPollMs = 100;

}  // namespace

CoreServiceBody::CoreServiceBody(CorePipeServerSettings pipeSettings)
    : pipeSettings_(std::move(pipeSettings)),
      view_({[this](const RunCoreState&) { queueStateChange(); },
             [this](std::string_view text) {
                 queueEvent(encodeText(CoreMessageType::Refusal, text));
             },
             [this](std::string_view text) {
                 queueEvent(encodeText(CoreMessageType::Notice, text));
             }}),
      jobs_(app_, view_, settings_),
      host_(app_, view_,
            {[this] { jobs_.startConnectRequest(); },
             [this] { jobs_.startStopSequence(StopPurpose::Stop, app_.edgeRuns.currentNumber()); },
             [this](std::string options) { return restartWithOptions(std::move(options)); },
             [this] { return peerRows(); },
             [this](std::string_view name) { return settings_.readSetting(name, ""); },
             [this](std::string_view name, std::string_view value) {
                 WriteResult written = settings_.writeSetting(name, value);
                 if (written && name == kExtraParamsSetting.name) {
                     // Cleared by a reset: the next connect uses the default options.
                     app_.extraParams.set(settings_.read(kExtraParamsSetting));
                 }
                 return written;
             }}) {
    app_.console = makeConsoleProcess();
    app_.companions = makeCompanions(app_);
}

bool CoreServiceBody::start() {
    // The companions live and run in a folder only administrators can write.
    const std::optional<std::wstring> programData = programDataFolder();
    const std::optional<std::wstring> companionFolder =
        programData ? prepareCompanionFolder(*programData) : std::nullopt;
    if (!companionFolder) {
        return false;
    }
    app_.setTempDir(*companionFolder);
    app_.extraParams.set(settings_.read(kExtraParamsSetting));
    // A missing TAP adapter is installed now; when that fails, each connect says so.
    if (const std::string_view failure = jobs_.prepareCompanions(); !failure.empty()) {
        view_.showNotice(failure);
    }
    app_.startupDone = true;
    if (!startWorker([this] { sendQueued(); })) {
        return false;
    }
    tick();  // an edge the service before this one left running is adopted at once
    connectAtStart();
    return server_.start(
        pipeSettings_,
        [this](const std::shared_ptr<CorePipeConnection>& connection, const CoreMessage& message) {
            onMessage(connection, message);
        },
        [this](const std::shared_ptr<CorePipeConnection>& connection) { onGone(connection); });
}

void CoreServiceBody::tick() {
    // An edge left running is one the service before this one left: it is adopted at the first
    // tick. Every later edge is one this service started, in the companion folder that only
    // administrators can write, so the idle service does not list the processes each second.
    jobs_.statusTick(!edgeLeftRunningLookedFor_.exchange(true));
    // The new lines go out on the sender's thread: a window that reads slowly never holds up the
    // watch.
    const std::lock_guard lock(queueMutex_);
    logLinesDue_ = true;
    queued_.notify_one();
}

void CoreServiceBody::stop() {
    server_.stop();
}

void CoreServiceBody::shutDown() {
    stopEdgeAtSessionEnd(app_, jobs_.askEdge());
}

void CoreServiceBody::onMessage(const std::shared_ptr<CorePipeConnection>& connection,
                                const CoreMessage& message) {
    const RunCoreAnswer answer = host_.handle(connection->caller(), message);
    if (answer.dropSender) {
        connection->close();
        return;
    }
    for (const CoreMessage& reply : answer.replies) {
        if (!connection->send(reply)) {
            return;
        }
        if (reply.type == CoreMessageType::LogLines) {
            // From here on the window hears each new line once, from the mark of what it got:
            // recorded after the whole log went out, so that no piece overtakes it.
            const std::lock_guard lock(listenersMutex_);
            if (const std::optional<RunLogChange> change = decodeRunLogChange(reply.payload)) {
                listeners_[connection->id()] = {connection, change->mark};
            }
        }
    }
}

void CoreServiceBody::onGone(const std::shared_ptr<CorePipeConnection>& connection) {
    const std::lock_guard lock(listenersMutex_);
    listeners_.erase(connection->id());
}

void CoreServiceBody::sendNewLogLines() {
    std::vector<std::pair<std::shared_ptr<CorePipeConnection>, RunLogChange>> sends;
    {
        const std::lock_guard lock(listenersMutex_);
        for (auto& [id, listener] : listeners_) {
            std::shared_ptr<CorePipeConnection> connection = listener.connection.lock();
            if (!connection) {
                continue;
            }
            RunLogChange change = app_.logChangeSince(listener.logMark);
            if (change.text.empty() && !change.replace && change.cutLines == 0) {
                continue;
            }
            listener.logMark = change.mark;
            sends.emplace_back(std::move(connection), std::move(change));
        }
    }
    // Sent outside the lock: a slow window holds up no one's bookkeeping.
    for (const auto& [connection, change] : sends) {
        connection->send(encodeRunLogChange(change));
    }
}

WriteResult CoreServiceBody::restartWithOptions(std::string options) {
    WriteResult written = settings_.writeSetting(kExtraParamsSetting.name, options);
    if (!written) {
        return written;  // the old options stay, in the registry and in use
    }
    app_.extraParams.set(options);
    const std::uint64_t runNumber = app_.edgeRuns.currentNumber();
    if (runNumber == 0) {
        return written;  // the next connect uses them
    }
    startWorker([this, runNumber] {
        jobs_.startStopSequence(StopPurpose::Restart, runNumber);
        for (int waited = 0; app_.edgeRuns.currentRuns() && waited < kRestartStopWaitMs;
             waited += kRestartPollMs) {
            Sleep(kRestartPollMs);
        }
        if (!app_.edgeRuns.currentRuns()) {
            jobs_.startConnectRequest();
        }
    });
    return written;
}

EdgeRowsAnswer CoreServiceBody::peerRows() {
    return askRunningEdgeRows(app_, jobs_.askEdge());
}

void CoreServiceBody::queueStateChange() {
    const std::lock_guard lock(queueMutex_);
    // One pending change is enough: it sends the state as it is then.
    if (std::find(queue_.begin(), queue_.end(), std::nullopt) == queue_.end()) {
        queue_.emplace_back(std::nullopt);
    }
    queued_.notify_one();
}

void CoreServiceBody::queueEvent(CoreMessage event) {
    const std::lock_guard lock(queueMutex_);
    queue_.emplace_back(std::move(event));
    queued_.notify_one();
}

void CoreServiceBody::sendQueued() {
    for (;;) {
        std::optional<CoreMessage> next;
        bool logLinesDue = false;
        {
            std::unique_lock lock(queueMutex_);
            queued_.wait(lock, [this] { return !queue_.empty() || logLinesDue_; });
            if (!queue_.empty()) {
                next = std::move(queue_.front());
                queue_.pop_front();
            } else {
                logLinesDue = std::exchange(logLinesDue_, false);
            }
        }
        if (logLinesDue) {
            sendNewLogLines();
        } else {
            server_.broadcast(next ? *next : encodeRunCoreState(view_.state()));
        }
    }
}

void CoreServiceBody::connectAtStart() {
    if (settings_.read(kConnectAtBootSetting) != "yes" || app_.edgeRuns.currentRuns()) {
        return;
    }
    const Setting lastConnect[] = {kLastServerSetting, kGroupNameSetting, kFixedIpSetting,
                                   kAutoIpSetting, kP2pSetting};
    const std::vector<std::string> values = settings_.readAll(lastConnect);
    const ConnectOrder order{values[0], values[1], values[2].empty() || values[3] == "yes",
                             values[2], values[4] == "no"};
    // Asked as by an elevated administrator: every check of a window's connect still applies.
    const CallerIdentity service{{{kAdministratorsSid, true, false}}, {}, true};
    host_.handle(service, encodeConnectOrder(order));
}

}  // namespace vextral
