#include "run_core/core_pipe_server_win.h"

#include <sddl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "core/worker_thread.h"
#include "run_core/core_orders.h"
#include "run_core/pipe_caller_identity_win.h"
#include "run_core/pipe_io_win.h"

namespace vextral {
namespace {

// Network logons are refused; SYSTEM and administrators may do anything; interactive users may
// read and write (FILE_GENERIC_READ | FILE_GENERIC_WRITE) but not FILE_APPEND_DATA, which on a
// pipe is FILE_CREATE_PIPE_INSTANCE: they cannot add instances of their own to listen on.
constexpr const wchar_t* kPipeSecurity =
    L"D:P(D;;GA;;;NU)(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x12019b;;;IU)";

constexpr DWORD kPipeBufferBytes = 64 * 1024;
constexpr DWORD kReadChunkBytes = 4096;
// How long stop() waits for the server's threads (each ends at once when asked, unless a handler
// keeps it).
constexpr DWORD kStopWaitMs = 10000;
// A pause before another try when an instance could not be created.
constexpr DWORD kRetryMs = 1000;

struct LocalFreer {
    void operator()(void* memory) const { LocalFree(memory); }
};
using UniqueSecurityDescriptor = std::unique_ptr<void, LocalFreer>;

UniqueSecurityDescriptor pipeSecurity() {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kPipeSecurity, SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
        return nullptr;
    }
    return UniqueSecurityDescriptor(descriptor);
}

UniqueHandle createInstance(const CorePipeServerSettings& settings, void* security, bool first) {
    SECURITY_ATTRIBUTES attributes{sizeof attributes, security, FALSE};
    const DWORD openMode =
        PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
    const HANDLE pipe = CreateNamedPipeW(
        settings.pipeName.c_str(), openMode,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
        static_cast<DWORD>(settings.maxClients), kPipeBufferBytes, kPipeBufferBytes, 0,
        &attributes);
    if (pipe == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return UniqueHandle(pipe);
}

// Whether some server already has instances of the name. Wine 8 ignores
// FILE_FLAG_FIRST_PIPE_INSTANCE and adds an instance to a pipe of another server; this look
// refuses the name there too. On Windows the flag also closes the gap between the look and the
// creation.
bool isNameServed(const std::wstring& pipeName) {
    if (WaitNamedPipeW(pipeName.c_str(), 1)) {
        return true;
    }
    return GetLastError() != ERROR_FILE_NOT_FOUND;
}

}  // namespace

struct CorePipeServer::Shared {
    CorePipeServerSettings settings;
    MessageHandler onMessage;
    ConnectionHandler onGone;
    UniqueSecurityDescriptor security;
    UniqueHandle stopEvent;  // manual reset: the server is stopping
    UniqueHandle slotFreed;  // automatic reset: a client has left

    std::mutex mutex;
    std::condition_variable threadsEnded;
    int threads = 0;
    bool stopping = false;
    // The listener holds an instance that waits for a client.
    bool listening = false;
    // A disconnected instance kept for the next client: at the client cap the listener holds
    // none, and closing the last one a client leaves would free the name for anyone to take.
    UniqueHandle spare;
    std::vector<std::shared_ptr<CorePipeConnection>> connections;
    std::uint64_t nextId = 1;

    void threadEnded() {
        const std::lock_guard lock(mutex);
        --threads;
        threadsEnded.notify_all();
    }
};

// Reads one client's messages on the client's own thread until it leaves, misbehaves or is
// closed.
class CorePipeServerSession {
  public:
    using Shared = CorePipeServer::Shared;

    static void run(const std::shared_ptr<Shared>& shared,
                    const std::shared_ptr<CorePipeConnection>& connection) {
        try {
            serve(*shared, connection);
        } catch (...) {
            // A handler's failure drops its client, never the server.
        }
        end(*shared, connection);
    }

    // The client has gone: its instance serves the next client or is closed.
    static void end(Shared& shared, const std::shared_ptr<CorePipeConnection>& connection) {
        UniqueHandle instance = connection->finish();
        {
            const std::lock_guard lock(shared.mutex);
            std::erase(shared.connections, connection);
            // Kept as the spare even while the listener makes its next instance: until that one
            // exists, this is the instance that keeps the name ours.
            if (!shared.stopping && !shared.spare) {
                shared.spare = std::move(instance);
            }
        }
        SetEvent(shared.slotFreed.get());
        instance.reset();
        if (connection->greeted_ && shared.onGone) {
            try {
                shared.onGone(connection);
            } catch (...) {
                // The connection is gone whatever the handler made of it.
            }
        }
        shared.threadEnded();
    }

  private:
    static void serve(Shared& shared, const std::shared_ptr<CorePipeConnection>& connection) {
        const CorePipeServerSettings& settings = shared.settings;
        CoreMessageReader reader(kMaxOrderBytes);
        const ULONGLONG connectedAt = GetTickCount64();
        ULONGLONG messageBegunAt = 0;
        std::vector<char> buffer(kReadChunkBytes);
        while (!connection->isClosed()) {
            DWORD timeoutMs = INFINITE;
            if (!connection->greeted_) {
                timeoutMs = millisecondsUntil(connectedAt + settings.firstMessageTimeoutMs);
            } else if (reader.isInsideMessage()) {
                timeoutMs = millisecondsUntil(messageBegunAt + settings.messageTimeoutMs);
            }
            DWORD got = 0;
            if (readPipe(connection->pipe(), buffer.data(), kReadChunkBytes, timeoutMs,
                         connection->closeEvent(), got) != PipeIoOutcome::Done) {
                return;
            }
            const bool wasInside = reader.isInsideMessage();
            if (!reader.add(std::string_view(buffer.data(), got))) {
                return;
            }
            bool endedOne = false;
            while (std::optional<CoreMessage> message = reader.next()) {
                endedOne = true;
                if (!connection->greeted_ && !greet(shared, *connection, *message)) {
                    return;
                }
                shared.onMessage(connection, *message);
                if (connection->isClosed()) {
                    return;
                }
            }
            if (reader.isBad()) {
                return;
            }
            if (reader.isInsideMessage() && (!wasInside || endedOne)) {
                messageBegunAt = GetTickCount64();
            }
        }
    }

    // The first message must be a Hello of our version. Then the caller is read: Windows shows
    // the client's token only after something has been read from the pipe.
    static bool greet(Shared& shared, CorePipeConnection& connection, const CoreMessage& message) {
        if (message.type != CoreMessageType::Hello ||
            decodeHello(message.payload) != kCoreProtocolVersion) {
            return false;
        }
        std::optional<CallerIdentity> caller = readPipeCallerIdentity(connection.pipe());
        // Someone logged on over the network, or anonymous, hears nothing, not even a broadcast.
        if (!caller || !mayAsk(*caller, CoreRequest::ReadState)) {
            return false;
        }
        const std::lock_guard lock(shared.mutex);
        const auto sameUser = [&](const std::shared_ptr<CorePipeConnection>& other) {
            return other->greeted_ && other->caller_.userSid == caller->userSid;
        };
        if (std::count_if(shared.connections.begin(), shared.connections.end(), sameUser) >=
            shared.settings.maxClientsPerUser) {
            return false;
        }
        connection.caller_ = std::move(*caller);
        connection.greeted_ = true;
        return true;
    }
};

namespace {

using Shared = CorePipeServer::Shared;

// Waits until the instance has a client. False when the server stops (or the instance fails).
bool waitForClient(Shared& shared, HANDLE instance) {
    const UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event) {
        return false;
    }
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.get();
    if (ConnectNamedPipe(instance, &overlapped)) {
        return true;
    }
    switch (GetLastError()) {
        case ERROR_PIPE_CONNECTED:
            return true;
        case ERROR_IO_PENDING:
            break;
        default:
            return false;
    }
    const HANDLE events[] = {event.get(), shared.stopEvent.get()};
    const DWORD waited = WaitForMultipleObjects(2, events, FALSE, INFINITE);
    if (waited != WAIT_OBJECT_0) {
        CancelIoEx(instance, &overlapped);
    }
    DWORD ignored = 0;
    return GetOverlappedResult(instance, &overlapped, &ignored, TRUE) && waited == WAIT_OBJECT_0;
}

// The instance for the next client: the spare one, or a new one while the server is below its
// client cap; otherwise waits until a client leaves. Null once the server stops.
UniqueHandle nextInstance(Shared& shared) {
    const HANDLE events[] = {shared.slotFreed.get(), shared.stopEvent.get()};
    for (;;) {
        bool belowCap = false;
        {
            const std::lock_guard lock(shared.mutex);
            if (shared.stopping) {
                return nullptr;
            }
            if (shared.spare) {
                shared.listening = true;
                return std::move(shared.spare);
            }
            belowCap = static_cast<int>(shared.connections.size()) < shared.settings.maxClients;
            // Claimed before the instance exists. A client leaving meanwhile keeps its instance as
            // the spare, so that the name is never without an instance of ours; the count stays
            // within the cap, as the leaving client's instance only changes hands.
            shared.listening = belowCap;
        }
        if (belowCap) {
            UniqueHandle instance = createInstance(shared.settings, shared.security.get(), false);
            if (instance) {
                return instance;
            }
            {
                const std::lock_guard lock(shared.mutex);
                shared.listening = false;
            }
            WaitForSingleObject(shared.stopEvent.get(), kRetryMs);
            continue;
        }
        WaitForMultipleObjects(2, events, FALSE, INFINITE);
    }
}

void serveClient(const std::shared_ptr<Shared>& shared, UniqueHandle instance) {
    std::shared_ptr<CorePipeConnection> connection;
    {
        const std::lock_guard lock(shared->mutex);
        connection = std::make_shared<CorePipeConnection>(std::move(instance), shared->nextId++,
                                                          shared->settings.writeTimeoutMs);
        shared->connections.push_back(connection);
        shared->listening = false;
        ++shared->threads;
    }
    if (!startWorker([shared, connection] { CorePipeServerSession::run(shared, connection); })) {
        // No thread for the client: it is dropped as if it had left.
        CorePipeServerSession::end(*shared, connection);
    }
}

void listen(const std::shared_ptr<Shared>& shared, UniqueHandle instance) {
    for (;;) {
        if (!instance) {
            instance = nextInstance(*shared);
            if (!instance) {
                break;
            }
        }
        if (waitForClient(*shared, instance.get())) {
            serveClient(shared, std::move(instance));
            continue;
        }
        if (WaitForSingleObject(shared->stopEvent.get(), 0) == WAIT_OBJECT_0) {
            break;
        }
        // A client that came and went before it was taken: the instance waits for the next. The
        // pause keeps a pipe that fails on every connect from taking the processor.
        DisconnectNamedPipe(instance.get());
        WaitForSingleObject(shared->stopEvent.get(), 10);
    }
    {
        const std::lock_guard lock(shared->mutex);
        shared->listening = false;
    }
    instance.reset();
    shared->threadEnded();
}

}  // namespace

CorePipeServer::~CorePipeServer() {
    stop();
}

bool CorePipeServer::start(const CorePipeServerSettings& settings, MessageHandler onMessage,
                           ConnectionHandler onGone) {
    const std::lock_guard lock(mutex_);
    if (shared_ || settings.maxClients < 1 || !onMessage) {
        return false;
    }
    auto shared = std::make_shared<Shared>();
    shared->settings = settings;
    shared->onMessage = std::move(onMessage);
    shared->onGone = std::move(onGone);
    shared->security = pipeSecurity();
    shared->stopEvent.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    shared->slotFreed.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!shared->security || !shared->stopEvent || !shared->slotFreed ||
        isNameServed(settings.pipeName)) {
        return false;
    }
    UniqueHandle first = createInstance(settings, shared->security.get(), true);
    if (!first) {
        return false;
    }
    shared->listening = true;
    shared->threads = 1;
    auto listener = [shared, instance = std::make_shared<UniqueHandle>(std::move(first))] {
        listen(shared, std::move(*instance));
    };
    if (!startWorker(std::move(listener))) {
        return false;
    }
    shared_ = std::move(shared);
    return true;
}

void CorePipeServer::stop() {
    std::shared_ptr<Shared> shared;
    {
        const std::lock_guard lock(mutex_);
        shared = std::move(shared_);
    }
    if (!shared) {
        return;
    }
    std::vector<std::shared_ptr<CorePipeConnection>> connections;
    {
        const std::lock_guard lock(shared->mutex);
        shared->stopping = true;
        connections = shared->connections;
    }
    SetEvent(shared->stopEvent.get());
    for (const std::shared_ptr<CorePipeConnection>& connection : connections) {
        connection->close();
    }
    std::unique_lock lock(shared->mutex);
    shared->threadsEnded.wait_for(lock, std::chrono::milliseconds(kStopWaitMs),
                                  [&] { return shared->threads == 0; });
    shared->spare.reset();
}

void CorePipeServer::broadcast(const CoreMessage& message) {
    const std::shared_ptr<Shared> shared = current();
    if (!shared) {
        return;
    }
    std::vector<std::shared_ptr<CorePipeConnection>> connections;
    {
        const std::lock_guard lock(shared->mutex);
        connections = shared->connections;
    }
    for (const std::shared_ptr<CorePipeConnection>& connection : connections) {
        if (connection->greeted_) {
            connection->send(message);
        }
    }
}

int CorePipeServer::clientCount() const {
    const std::shared_ptr<Shared> shared = current();
    if (!shared) {
        return 0;
    }
    const std::lock_guard lock(shared->mutex);
    return static_cast<int>(shared->connections.size());
}

std::shared_ptr<CorePipeServer::Shared> CorePipeServer::current() const {
    const std::lock_guard lock(mutex_);
    return shared_;
}

}  // namespace vextral
