#pragma once

// A UDP socket of a test on 127.0.0.1, on a port the system picks, with Windows Sockets started
// for its life. Child processes do not inherit it.

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <cstdint>

#include "core/winsock_session_win.h"

namespace vextral::testing {

class LoopbackUdpSocket {
  public:
    LoopbackUdpSocket() : socket_(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {
        SetHandleInformation(reinterpret_cast<HANDLE>(socket_), HANDLE_FLAG_INHERIT, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof(local);
        bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof(local));
        getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &size);
        port_ = ntohs(local.sin_port);
    }
    ~LoopbackUdpSocket() { closesocket(socket_); }
    LoopbackUdpSocket(const LoopbackUdpSocket&) = delete;
    LoopbackUdpSocket& operator=(const LoopbackUdpSocket&) = delete;

    SOCKET get() const { return socket_; }
    std::uint16_t port() const { return port_; }

  private:
    WinsockSession winsock_{MAKEWORD(2, 2)};  // before the socket, and gone after it
    SOCKET socket_;
    std::uint16_t port_ = 0;
};

}  // namespace vextral::testing
