#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/unique_handle_win.h"
#include "peers/peer_list.h"
#include "run_core/core_orders.h"
#include "run_core/core_pipe_client_win.h"

namespace vextral {

struct AppState;
class MainWindowPort;

// The window's link to the run core in the service: orders go out over the pipe, and what the
// core tells (its state, the run log's new lines, a refusal, a balloon) is shown in the window as
// it arrives. When the service goes (stopped, or restarted by the service manager after a
// failure), the window says so once and finds it again when it is back. The link lives until the
// process ends (its listener is never joined).
class CoreLink {
  public:
    // Reaches the service's pipe: null when the service does not run or cannot be reached.
    static std::unique_ptr<CoreLink> reachService(AppState& app, MainWindowPort& window);

    CoreLink(AppState& app, MainWindowPort& window, std::unique_ptr<CorePipeClient> client);
    CoreLink(const CoreLink&) = delete;
    CoreLink& operator=(const CoreLink&) = delete;

    // Starts the listener, on a worker thread of its own; false when it could not start.
    bool startListening();
    // Each false when the order did not reach the core.
    bool connect(const ConnectOrder& order);
    bool stop();
    bool restartWithOptions(const std::string& options);
    // The core's state as last heard.
    RunCoreState state() const;
    // Asks setting questions of one kind (ReadSetting or WriteSetting) all at once and waits for
    // their answers, a bounded time; on the UI thread the window keeps serving its messages
    // meanwhile. One batch at a time. An answer that did not come in time is nothing.
    std::vector<std::optional<SettingReply>> askSettings(const std::vector<CoreMessage>& questions);
    // Asks the service for its edge's peer rows and waits for them, as askSetting does; an
    // answer that does not come reads as an edge that did not answer.
    EdgeRowsAnswer peerRows();

  private:
    // The connection now: the listener replaces it when the service has gone and is back.
    std::shared_ptr<CorePipeClient> client() const;
    void showServiceGone();
    // Sends the question and waits for the answer of this type.
    std::optional<CoreMessage> ask(const CoreMessage& question, CoreMessageType answerType);
    // Sends the questions and waits for as many answers of this type; those that came in time.
    std::vector<CoreMessage> askMany(const std::vector<CoreMessage>& questions,
                                     CoreMessageType answerType);
    void listen();
    void show(const CoreMessage& message);
    void showState(const RunCoreState& state);
    void takeAnswer(const CoreMessage& message);

    AppState& app_;
    MainWindowPort& window_;
    mutable std::mutex clientMutex_;
    std::shared_ptr<CorePipeClient> client_;  // under clientMutex_
    mutable std::mutex stateMutex_;
    RunCoreState state_;
    bool stateHeard_ = false;

    // The thread that started listening: the window's.
    DWORD uiThreadId_ = 0;
    std::mutex questionMutex_;
    std::mutex answerMutex_;
    std::optional<CoreMessageType> awaited_;  // under answerMutex_
    std::size_t expectedAnswers_ = 0;         // under answerMutex_
    std::vector<CoreMessage> answers_;        // under answerMutex_
    // Set when the answer has come: the asking thread's wait ends on it.
    UniqueHandle answerArrived_;
};

}  // namespace vextral
