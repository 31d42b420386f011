#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/unique_handle_win.h"
#include "run_core/caller_rights.h"
#include "run_core/core_message.h"

namespace vextral {

// One window connected to the run core's pipe, as the server's handlers see it. The server reads
// from it on a thread of its own; anyone may send to it and close it.
class CorePipeConnection {
  public:
    CorePipeConnection(UniqueHandle pipe, std::uint64_t id, unsigned writeTimeoutMs);
    CorePipeConnection(const CorePipeConnection&) = delete;
    CorePipeConnection& operator=(const CorePipeConnection&) = delete;

    // Who connected, read from the client's token when its Hello arrived: handlers see only
    // connections whose caller is known.
    const CallerIdentity& caller() const { return caller_; }
    // Sends one message. A client that does not take it within the write time limit is dropped:
    // false then, and once the connection is closed.
    bool send(const CoreMessage& message);
    // Drops the client: the server's reader ends at once, and sends from now on fail.
    void close();
    bool isClosed() const;
    // Unique among the server's connections.
    std::uint64_t id() const { return id_; }

  private:
    friend class CorePipeServer;
    friend class CorePipeServerSession;

    // The server's reader: the instance handle to read from, and the event close() sets.
    HANDLE pipe() const { return pipe_.get(); }
    HANDLE closeEvent() const { return closeRequested_.get(); }
    // Ends the connection for good once no send is under way, and gives the disconnected server
    // instance back for the next client.
    UniqueHandle finish();

    UniqueHandle pipe_;
    UniqueHandle closeRequested_;
    std::uint64_t id_;
    unsigned writeTimeoutMs_;
    CallerIdentity caller_;
    std::atomic<bool> greeted_{false};
    mutable std::mutex writeMutex_;
    bool finished_ = false;  // under writeMutex_
};

}  // namespace vextral
