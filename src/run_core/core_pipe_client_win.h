#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/unique_handle_win.h"
#include "run_core/core_message.h"
#include "run_core/core_pipe_name_win.h"

namespace vextral {

// The window's end of the pipe to the run core. One thread may receive while any others send.
class CorePipeClient {
  public:
    // Connects to the pipe, waiting up to `timeoutMs` while every instance is busy, and says
    // Hello. Null when there is no such pipe, no instance came free in time, or the process at
    // the server end is not `expectedServerProcessId` (the service's, as the service manager
    // names it): a program that took the name first is not our core.
    static std::unique_ptr<CorePipeClient> connect(const std::wstring& pipeName,
                                                   DWORD expectedServerProcessId,
                                                   unsigned timeoutMs);

    CorePipeClient(const CorePipeClient&) = delete;
    CorePipeClient& operator=(const CorePipeClient&) = delete;

    // False when the core did not take the message within the write time limit (the connection
    // is then dropped), or the connection is gone.
    bool send(const CoreMessage& message);
    // The next message from the core, waiting up to `timeoutMs`. Nothing when none came in time,
    // or the connection is gone: a core that sends what is no message of ours is dropped.
    std::optional<CoreMessage> receive(unsigned timeoutMs);
    bool isConnected() const { return connected_; }
    // Drops the connection: waits of receive and send under way end at once.
    void disconnect();

  private:
    CorePipeClient(UniqueHandle pipe, UniqueHandle stop);

    UniqueHandle pipe_;
    UniqueHandle stop_;
    std::atomic<bool> connected_{true};
    std::mutex writeMutex_;
    CoreMessageReader reader_{kMaxReportBytes};  // the receiving thread's
};

}  // namespace vextral
