#pragma once

// Reading a UDP datagram in the test doubles and tests, and answering it where it came from.

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <optional>
#include <string>
#include <string_view>

namespace vextral::testing {

// A datagram that came to a socket, and its sender's address.
struct ReceivedDatagram {
    std::string bytes;
    sockaddr_in from{};
    int fromSize = sizeof(sockaddr_in);
};

// Reads a datagram the socket holds; nothing when the read fails (as a refused earlier datagram,
// nobody on its port, shows up on the socket).
inline std::optional<ReceivedDatagram> readDatagram(SOCKET socket) {
    char buffer[512];
    ReceivedDatagram datagram;
    const int size = recvfrom(socket, buffer, sizeof(buffer), 0,
                              reinterpret_cast<sockaddr*>(&datagram.from), &datagram.fromSize);
    if (size <= 0) {
        return std::nullopt;
    }
    datagram.bytes.assign(buffer, static_cast<std::size_t>(size));
    return datagram;
}

// Waits up to waitMs (0: not at all) for a datagram and reads it.
inline std::optional<ReceivedDatagram> receiveDatagram(SOCKET socket, int waitMs) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    timeval wait{waitMs / 1000, waitMs % 1000 * 1000};
    if (select(0, &readable, nullptr, nullptr, &wait) != 1) {
        return std::nullopt;
    }
    return readDatagram(socket);
}

// Sends bytes back to the datagram's sender.
inline void answerDatagram(SOCKET socket, const ReceivedDatagram& to, std::string_view bytes) {
    sendto(socket, bytes.data(), static_cast<int>(bytes.size()), 0,
           reinterpret_cast<const sockaddr*>(&to.from), to.fromSize);
}

}  // namespace vextral::testing
