/*
 * Opens the core's named pipe as a client, makes sure the expected process serves it, and then
 * sends and receives messages over it. A failed write, a failed read or a bad stream ends the
 * connection for good; the stop event then wakes a thread still waiting on the pipe. A new
 * connection needs a new client.
 */
#include "run_core/core_pipe_client_win.h"

#include <vector>

#include "run_core/core_orders.h"
#include "run_core/pipe_io_win.h"

namespace vextral {
namespace {

constexpr unsigned kWriteTimeoutMs = 5000;
constexpr DWORD kReadChunkBytes = 16 * 1024;
// A pause before another try when the wait for a free instance ends at once.
constexpr DWORD kBusyPauseMs = 20;

// Read and write, but not GENERIC_WRITE: that holds FILE_APPEND_DATA (on a pipe the right to
// create instances), which the pipe's access list withholds from users. The server may identify
// the client, not act as it.
UniqueHandle openPipe(const std::wstring& pipeName) {
    // Without SECURITY_SQOS_PRESENT, Windows ignores the identification level.
    const HANDLE pipe = CreateFileW(
        pipeName.c_str(), GENERIC_READ | FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES, 0, nullptr,
        OPEN_EXISTING, SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION | FILE_FLAG_OVERLAPPED,
        nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return UniqueHandle(pipe);
}

UniqueHandle openWhenFree(const std::wstring& pipeName, unsigned timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (UniqueHandle pipe = openPipe(pipeName)) {
            return pipe;
        }
        // Reads the error of the failed open, so no other system call may come between. Only a
        // busy pipe is worth another try.
        if (GetLastError() != ERROR_PIPE_BUSY) {
            return nullptr;
        }
        const DWORD left = millisecondsUntil(deadline);
        // Zero must not reach WaitNamedPipeW, which takes it as the server's default wait.
        if (left == 0) {
            return nullptr;
        }
        // A successful wait reserves nothing: another client may take the instance first, so the
        // loop opens again and may find the pipe busy once more.
        if (!WaitNamedPipeW(pipeName.c_str(), left)) {
            if (GetLastError() == ERROR_FILE_NOT_FOUND) {
                return nullptr;
            }
            Sleep(kBusyPauseMs < millisecondsUntil(deadline) ? kBusyPauseMs
                                                             : millisecondsUntil(deadline));
        }
    }
}

}  // namespace

CorePipeClient::CorePipeClient(UniqueHandle pipe, UniqueHandle stop)
    : pipe_(std::move(pipe)), stop_(std::move(stop)) {}

std::unique_ptr<CorePipeClient> CorePipeClient::connect(const std::wstring& pipeName,
                                                        DWORD expectedServerProcessId,
                                                        unsigned timeoutMs) {
    UniqueHandle pipe = openWhenFree(pipeName, timeoutMs);
    if (!pipe) {
        return nullptr;
    }
    ULONG serverProcessId = 0;
    // The pipe's name does not tell who serves it, so the process is checked before a byte is
    // sent. An expected id of 0 matches nothing.
    if (!GetNamedPipeServerProcessId(pipe.get(), &serverProcessId) || serverProcessId == 0 ||
        serverProcessId != expectedServerProcessId) {
        return nullptr;
    }
    // Manual reset: once set it stays set, so both a reader and a writer see it.
    UniqueHandle stop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!stop) {
        return nullptr;
    }
    std::unique_ptr<CorePipeClient> client(new CorePipeClient(std::move(pipe), std::move(stop)));
    if (!client->send(encodeHello())) {
        return nullptr;
    }
    return client;
}

bool CorePipeClient::send(const CoreMessage& message) {
    const std::string bytes = encodeCoreMessage(message);
    // Held for the whole write, so messages from two threads cannot mix. A sender that waited
    // behind a failed write then finds connected_ false.
    const std::lock_guard lock(writeMutex_);
    if (!connected_) {
        return false;
    }
    if (writePipe(pipe_.get(), bytes, kWriteTimeoutMs, stop_.get()) != PipeIoOutcome::Done) {
        // Some of the message may have gone: the stream is no longer whole.
        disconnect();
        return false;
    }
    return true;
}

// The time limit covers the whole call: with 1000 ms and a first piece after 700, the next read
// gets about 300. Nothing is returned both on timeout and on a lost connection. The reader has no
// lock, so one thread at a time may receive.
std::optional<CoreMessage> CorePipeClient::receive(unsigned timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    std::vector<char> buffer(kReadChunkBytes);
    for (;;) {
        // Asked before connected_, so messages already gathered still come out after a disconnect.
        if (std::optional<CoreMessage> message = reader_.next()) {
            return message;
        }
        if (reader_.isBad()) {
            disconnect();
        }
        if (!connected_) {
            return std::nullopt;
        }
        DWORD got = 0;
        const PipeIoOutcome outcome = readPipe(pipe_.get(), buffer.data(), kReadChunkBytes,
                                               millisecondsUntil(deadline), stop_.get(), got);
        // A timeout keeps the connection, and a half-arrived message stays in the reader for the
        // next call.
        if (outcome == PipeIoOutcome::TimedOut || (got == 0 && millisecondsUntil(deadline) == 0)) {
            return std::nullopt;
        }
        if (outcome != PipeIoOutcome::Done || !reader_.add(std::string_view(buffer.data(), got))) {
            disconnect();
            return std::nullopt;
        }
    }
}

// Takes no lock, because send calls it while holding writeMutex_. The flag goes first, so that a
// thread woken by the event finds it cleared.
void CorePipeClient::disconnect() {
    connected_ = false;
    SetEvent(stop_.get());
}

}  // namespace vextral
