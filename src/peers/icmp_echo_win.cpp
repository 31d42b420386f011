// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on

#include "peers/icmp_echo_win.h"

#include <string>

#include "core/unique_handle_win.h"
#include "core/winsock_session_win.h"

namespace vextral {
namespace {

constexpr WORD kWinsockVersion = 0x0101;  // Windows Sockets 1.1: gethostbyname is all we use

inline void closeIcmpHandle(HANDLE icmp) {
    IcmpCloseHandle(icmp);
}
using UniqueIcmpHandle = UniqueWinHandle<HANDLE, &closeIcmpHandle>;

}  // namespace

std::string resolveIPv4(std::string_view host) {
    if (host.empty()) {
        return {};
    }
    // Declared before the lookup so that the session is still open while the result is read: that
    // memory belongs to Winsock.
    WinsockSession winsock(kWinsockVersion);
    if (!winsock.started()) {
        return {};
    }
    const std::string name(host);
    const hostent* found = gethostbyname(name.c_str());
    // These checks guard the four byte reads below. Only the first address in the list is used.
    if (!found || found->h_addrtype != AF_INET || found->h_length != 4 || !found->h_addr_list ||
        !found->h_addr_list[0]) {
        return {};
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(found->h_addr_list[0]);
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
           std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
}

int pingOnce(std::string_view host, int timeoutMs) {
    const std::string address = resolveIPv4(host);
    // The shortest dotted address has seven characters, so this catches just the empty text of a
    // failed lookup.
    if (address.size() < 3) {
        return -1;
    }
    HANDLE opened = IcmpCreateFile();
    if (opened == INVALID_HANDLE_VALUE || opened == nullptr) {
        return -1;
    }
    // Wrapped only after both failure values are ruled out.
    const UniqueIcmpHandle icmp(opened);
    // The request data: the address text and its terminating zero byte.
    std::string data = address;
    // Aligned because the bytes are read as an ICMP_ECHO_REPLY below.
    alignas(ICMP_ECHO_REPLY) unsigned char replies[kEchoReplyBufferSize] = {};
    const DWORD count = IcmpSendEcho(icmp.get(), inet_addr(address.c_str()), data.data(),
                                     static_cast<WORD>(address.size() + 1), nullptr, replies,
                                     sizeof(replies), static_cast<DWORD>(timeoutMs));
    const auto* reply = reinterpret_cast<const ICMP_ECHO_REPLY*>(replies);
    // A reply can arrive and still report an error, such as an unreachable host, so the count
    // alone is not enough.
    if (count == 0 || reply->Status != IP_SUCCESS) {
        return -1;
    }
    return static_cast<int>(reply->RoundTripTime);
}

}  // namespace vextral
