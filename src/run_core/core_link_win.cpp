#include "run_core/core_link_win.h"

#include <optional>
#include <utility>

#include "core/app_state.h"
#include "core/wait_pumping_win.h"
#include "core/worker_thread.h"
#include "main_window_port/main_window_port.h"
#include "main_window_port/run_state.h"
#include "main_window_port/run_status_texts.h"
#include "run_core/core_peer_rows.h"
#include "run_core/core_settings_store.h"
#include "run_core/run_core_service_win.h"
#include "run_core/service_process_id_win.h"

namespace vextral {

namespace {

// How long the window waits for a free pipe instance of the service at its start.
constexpr unsigned kReachTimeoutMs = 3000;
// The listener's wait for the next message; it waits again as long as the link stands.
constexpr unsigned kReceiveWaitMs = 60000;
// How long a question (a setting, the peer rows) waits for the core's answer.
constexpr int kAnswerWaitMs = 5000;
// Once the service has gone (stopped, restarted after a failure), the window looks for it again
// this often.
constexpr int kReconnectWaitMs = 2000;

std::unique_ptr<CorePipeClient> connectToService() {
    const DWORD serviceId = serviceProcessId(kCoreServiceName);
    if (serviceId == 0) {
        return nullptr;
    }
    return CorePipeClient::connect(kCorePipeName, serviceId, kReachTimeoutMs);
}

}  // namespace

std::unique_ptr<CoreLink> CoreLink::reachService(AppState& app, MainWindowPort& window) {
    std::unique_ptr<CorePipeClient> client = connectToService();
    if (!client) {
        return nullptr;
    }
    return std::make_unique<CoreLink>(app, window, std::move(client));
}

CoreLink::CoreLink(AppState& app, MainWindowPort& window, std::unique_ptr<CorePipeClient> client)
    : app_(app),
      window_(window),
      client_(std::move(client)),
      answerArrived_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

bool CoreLink::startListening() {
    uiThreadId_ = GetCurrentThreadId();
    return startWorker([this] { listen(); });
}

bool CoreLink::connect(const ConnectOrder& order) {
    return client()->send(encodeConnectOrder(order));
}

bool CoreLink::stop() {
    return client()->send({CoreMessageType::Stop, ""});
}

bool CoreLink::restartWithOptions(const std::string& options) {
    return client()->send(encodeRestartOrder(options));
}

std::shared_ptr<CorePipeClient> CoreLink::client() const {
    const std::lock_guard lock(clientMutex_);
    return client_;
}

RunCoreState CoreLink::state() const {
    const std::lock_guard lock(stateMutex_);
    return state_;
}

std::vector<std::optional<SettingReply>> CoreLink::askSettings(
    const std::vector<CoreMessage>& questions) {
    std::vector<std::optional<SettingReply>> replies(questions.size());
    if (questions.empty()) {
        return replies;
    }
    // One kind a batch: the core answers each question in turn, in the order asked.
    const CoreMessageType answerType = questions.front().type == CoreMessageType::ReadSetting
                                           ? CoreMessageType::SettingValue
                                           : CoreMessageType::SettingWritten;
    const std::vector<CoreMessage> answers = askMany(questions, answerType);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        replies[i] = decodeSettingReply(answers[i].payload);
    }
    return replies;
}

EdgeRowsAnswer CoreLink::peerRows() {
    const std::optional<CoreMessage> answer =
        ask({CoreMessageType::PeerRows, ""}, CoreMessageType::PeerRowsReply);
    std::optional<EdgeRowsAnswer> rows =
        answer ? decodePeerRowsReply(answer->payload) : std::nullopt;
    return rows ? std::move(*rows) : EdgeRowsAnswer{.edgeRuns = true, .rows = std::nullopt};
}

std::optional<CoreMessage> CoreLink::ask(const CoreMessage& question, CoreMessageType answerType) {
    std::vector<CoreMessage> answers = askMany({question}, answerType);
    return answers.empty() ? std::nullopt : std::optional<CoreMessage>(std::move(answers.front()));
}

std::vector<CoreMessage> CoreLink::askMany(const std::vector<CoreMessage>& questions,
                                           CoreMessageType answerType) {
    const std::lock_guard oneAtATime(questionMutex_);
    {
        const std::lock_guard lock(answerMutex_);
        awaited_ = answerType;
        expectedAnswers_ = questions.size();
        answers_.clear();
        ResetEvent(answerArrived_.get());
    }
    // All questions go out before the first answer is waited for: one round trip for the batch.
    bool sent = true;
    for (const CoreMessage& question : questions) {
        sent = sent && client()->send(question);
    }
    if (sent) {
        if (GetCurrentThreadId() == uiThreadId_) {
            // The listener may be showing a change in the window meanwhile: serve it.
            waitPumpingFor(answerArrived_.get(), kAnswerWaitMs);
        } else {
            WaitForSingleObject(answerArrived_.get(), kAnswerWaitMs);
        }
    }
    const std::lock_guard lock(answerMutex_);
    std::vector<CoreMessage> answers;
    answers.swap(answers_);
    awaited_.reset();
    return answers;
}

void CoreLink::takeAnswer(const CoreMessage& message) {
    const std::lock_guard lock(answerMutex_);
    if (awaited_ == message.type && answers_.size() < expectedAnswers_) {
        answers_.push_back(message);
        if (answers_.size() == expectedAnswers_) {
            SetEvent(answerArrived_.get());
        }
    }
}

void CoreLink::listen() {
    for (;;) {
        const std::shared_ptr<CorePipeClient> link = client();
        while (link->isConnected()) {
            if (const std::optional<CoreMessage> message = link->receive(kReceiveWaitMs)) {
                show(*message);
            }
        }
        showServiceGone();
        std::unique_ptr<CorePipeClient> next;
        while (!(next = connectToService())) {
            Sleep(kReconnectWaitMs);
        }
        // The service says its state and its run log to the new connection at once: the window
        // shows them as at its start.
        {
            const std::lock_guard lock(stateMutex_);
            stateHeard_ = false;
        }
        const std::lock_guard lock(clientMutex_);
        client_ = std::move(next);
    }
}

void CoreLink::showServiceGone() {
    // Nothing can be ordered until the service is back; what it last said stays in view.
    window_.setEnabled(Control::开始按钮, false);
    window_.showNotice(kCoreUnreachableText);
}

void CoreLink::show(const CoreMessage& message) {
    switch (message.type) {
        case CoreMessageType::State:
            if (const std::optional<RunCoreState> state = decodeRunCoreState(message.payload)) {
                showState(*state);
            }
            break;
        case CoreMessageType::LogLines:
            // The window keeps a copy of the core's run log, which the log window reads as ever.
            if (const std::optional<RunLogChange> change = decodeRunLogChange(message.payload)) {
                if (change->replace) {
                    app_.clearLog();
                }
                app_.appendLog(change->text);
            }
            break;
        case CoreMessageType::Refusal:
            if (const std::optional<std::string> text = decodeText(message.payload)) {
                window_.showTip(*text, false);
            }
            break;
        case CoreMessageType::Notice:
            if (const std::optional<std::string> text = decodeText(message.payload)) {
                window_.showNotice(*text);
            }
            break;
        case CoreMessageType::SettingValue:
        case CoreMessageType::SettingWritten:
        case CoreMessageType::PeerRowsReply:
            takeAnswer(message);
            break;
        default:
            break;
    }
}

void CoreLink::showState(const RunCoreState& state) {
    RunCoreState before;
    bool heardBefore = false;
    {
        const std::lock_guard lock(stateMutex_);
        before = state_;
        heardBefore = stateHeard_;
        state_ = state;
        stateHeard_ = true;
    }
    window_.setText(Control::运行状态标签, state.status);
    // An empty address is the core's before its first connect: the form keeps what it holds.
    if (!state.virtualAddress.empty()) {
        window_.setText(Control::虚拟IP, state.virtualAddress);
    }
    if (!heardBefore || state.running != before.running) {
        if (state.running) {
            setRunningControls(window_);
        } else {
            setIdleControls(window_);
        }
        window_.setTrayImage(state.running ? TrayImage::Running : TrayImage::Idle);
    }
    if (state.busy != (heardBefore && before.busy)) {
        window_.showBusy(state.busy);
    }
    window_.setEnabled(Control::开始按钮, !state.busy);
}

}  // namespace vextral
