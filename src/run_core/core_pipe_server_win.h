#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "run_core/core_message.h"
#include "run_core/core_pipe_connection_win.h"
#include "run_core/core_pipe_name_win.h"

namespace vextral {

struct CorePipeServerSettings {
    std::wstring pipeName = kCorePipeName;
    // Windows connected at once; the next one waits until one leaves.
    int maxClients = 16;
    // Connections of one user at once (a window, the extra options' window, one more): no user
    // can take every place from the others.
    int maxClientsPerUser = 3;
    // A client's first whole message (its Hello) must arrive this soon after it connected.
    unsigned firstMessageTimeoutMs = 5000;
    // Once a message has begun, the rest of it must arrive this soon. Between messages a client
    // may stay silent as long as it likes: the window keeps its connection to hear of changes.
    unsigned messageTimeoutMs = 5000;
    // A client that does not take what is sent to it this soon is dropped.
    unsigned writeTimeoutMs = 5000;
};

// The run core's end of the pipe: serves windows on one named pipe that only SYSTEM and
// administrators may create instances of, which refuses network logons and remote clients, and
// which interactive users may read and write.
//
// A client's first message must be a Hello of this protocol version; a client that says anything
// else first, that holds more connections than a user may, sends what is no message of ours (or a
// longer one than an order may be), or keeps the server waiting past the time limits is dropped,
// and everyone else is served on. Each client is read on a thread of its own, and each of its
// messages (its Hello too, to which the handler may answer with the state) goes to the message
// handler on that thread, after its caller has been read. The server answers nothing itself.
class CorePipeServer {
  public:
    using MessageHandler =
        std::function<void(const std::shared_ptr<CorePipeConnection>&, const CoreMessage&)>;
    // Called once for each connection the message handler has seen, when it has gone.
    using ConnectionHandler = std::function<void(const std::shared_ptr<CorePipeConnection>&)>;

    CorePipeServer() = default;
    CorePipeServer(const CorePipeServer&) = delete;
    CorePipeServer& operator=(const CorePipeServer&) = delete;
    ~CorePipeServer();

    // False when the pipe could not be created: above all when the name is taken (another
    // server, or a program that created it first to pose as the core), or when already started.
    bool start(const CorePipeServerSettings& settings, MessageHandler onMessage,
               ConnectionHandler onGone);
    // Ends listening and drops every client; returns once the server's threads have ended (within
    // a bound). Not from a handler.
    void stop();
    // Sends to every connected client that has said Hello.
    void broadcast(const CoreMessage& message);
    int clientCount() const;

    // The server's state, which its threads share: they may outlive a stop that timed out.
    struct Shared;

  private:
    std::shared_ptr<Shared> current() const;

    // broadcast and clientCount may run on other threads while the server starts or stops.
    mutable std::mutex mutex_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace vextral
