#include "edge/management/management_channel_win.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <string>

#include "core/winsock_session_win.h"

namespace vextral {
namespace {

// The largest datagram there is: a longer row cannot come, and none is cut.
constexpr int kLargestDatagram = 65535;

class UdpManagementChannel final : public ManagementChannel {
  public:
    UdpManagementChannel(std::uint16_t port, int timeLimitMs)
        : deadline_(GetTickCount64() + static_cast<ULONGLONG>(timeLimitMs)) {
        if (!winsock_.started()) {
            return;
        }
        socket_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        if (socket_ == INVALID_SOCKET) {
            return;
        }
        sockaddr_in edge{};
        edge.sin_family = AF_INET;
        edge.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        edge.sin_port = htons(port);
        // Connected: datagrams from anywhere but the edge's port are never received, and a port
        // that nobody listens on shows as a refusal instead of a silence.
        if (connect(socket_, reinterpret_cast<const sockaddr*>(&edge), sizeof(edge)) != 0) {
            closesocket(socket_);
            socket_ = INVALID_SOCKET;
        }
    }
    ~UdpManagementChannel() override {
        if (socket_ != INVALID_SOCKET) {
            closesocket(socket_);
        }
    }
    UdpManagementChannel(const UdpManagementChannel&) = delete;
    UdpManagementChannel& operator=(const UdpManagementChannel&) = delete;

    bool opened() const { return socket_ != INVALID_SOCKET; }

    bool send(std::string_view datagram) override {
        return ::send(socket_, datagram.data(), static_cast<int>(datagram.size()), 0) ==
               static_cast<int>(datagram.size());
    }

    Receipt receive(std::string& datagram) override {
        for (;;) {
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline_) {
                return Receipt::TimeUp;
            }
            const ULONGLONG left = deadline_ - now;
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(socket_, &readable);
            timeval wait{static_cast<long>(left / 1000), static_cast<long>(left % 1000 * 1000)};
            const int ready = select(0, &readable, nullptr, nullptr, &wait);
            if (ready == 0) {
                return Receipt::TimeUp;
            }
            if (ready == SOCKET_ERROR) {
                return Receipt::Refused;
            }
            datagram.resize(kLargestDatagram);
            const int size = recv(socket_, datagram.data(), kLargestDatagram, 0);
            if (size >= 0) {
                datagram.resize(static_cast<std::size_t>(size));
                return Receipt::Datagram;
            }
            // The port refused the request (WSAECONNRESET), or the socket failed: nothing more
            // can come. A datagram too large for the room was cut and is passed over.
            if (WSAGetLastError() != WSAEMSGSIZE) {
                return Receipt::Refused;
            }
        }
    }

  private:
    WinsockSession winsock_{MAKEWORD(2, 2)};
    SOCKET socket_ = INVALID_SOCKET;
    ULONGLONG deadline_;
};

}  // namespace

std::unique_ptr<ManagementChannel> openManagementChannel(std::uint16_t port, int timeLimitMs) {
    auto channel = std::make_unique<UdpManagementChannel>(port, timeLimitMs);
    if (!channel->opened()) {
        return nullptr;
    }
    return channel;
}

}  // namespace vextral
