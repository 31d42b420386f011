#include "run_core/core_pipe_connection_win.h"

#include "run_core/pipe_io_win.h"

namespace vextral {

CorePipeConnection::CorePipeConnection(UniqueHandle pipe, std::uint64_t id, unsigned writeTimeoutMs)
    : pipe_(std::move(pipe)),
      closeRequested_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      id_(id),
      writeTimeoutMs_(writeTimeoutMs) {}

bool CorePipeConnection::send(const CoreMessage& message) {
    const std::string bytes = encodeCoreMessage(message);
    const std::lock_guard lock(writeMutex_);
    if (finished_ || isClosed()) {
        return false;
    }
    if (writePipe(pipe_.get(), bytes, writeTimeoutMs_, closeRequested_.get()) !=
        PipeIoOutcome::Done) {
        // Some of the message may have gone: the stream is no longer whole.
        close();
        return false;
    }
    return true;
}

void CorePipeConnection::close() {
    if (closeRequested_) {
        SetEvent(closeRequested_.get());
    }
}

bool CorePipeConnection::isClosed() const {
    return !closeRequested_ || WaitForSingleObject(closeRequested_.get(), 0) == WAIT_OBJECT_0;
}

UniqueHandle CorePipeConnection::finish() {
    close();
    const std::lock_guard lock(writeMutex_);
    finished_ = true;
    // Whatever the client has not read yet goes with the connection.
    DisconnectNamedPipe(pipe_.get());
    return std::move(pipe_);
}

}  // namespace vextral
