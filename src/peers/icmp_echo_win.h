#pragma once

#include <string>
#include <string_view>

#include "peers/latency_probe.h"

namespace vextral {

// The host's first IPv4 address as dotted decimal text, from the system's name lookup (a dotted
// address gives itself, with no traffic); empty text when the name does not resolve. An empty
// name gives empty text: it would otherwise stand for this machine.
std::string resolveIPv4(std::string_view host);

// One ICMP echo to the host through the system's ICMP functions: its data is the dotted address
// text with its zero byte, no IP options, a reply buffer of kEchoReplyBufferSize bytes. Gives the
// round trip the reply reports, in milliseconds, or -1 when the name does not resolve, no ICMP
// handle can be had, no reply came within the time limit or the reply reports a failure.
int pingOnce(std::string_view host, int timeoutMs = kDefaultPingTimeoutMs);

// One echo reply record (28 bytes in the 32-bit program) and room for 250 bytes of echoed data.
inline constexpr unsigned kEchoReplyBufferSize = 278;

}  // namespace vextral
