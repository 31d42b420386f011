#pragma once

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

namespace vextral {

// Windows Sockets of the given version for the life of the object (when it could be started).
class WinsockSession {
  public:
    explicit WinsockSession(WORD version) {
        WSADATA data{};
        started_ = WSAStartup(version, &data) == 0;
    }
    ~WinsockSession() {
        if (started_) {
            WSACleanup();
        }
    }
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;
    bool started() const { return started_; }

  private:
    bool started_ = false;
};

}  // namespace vextral
