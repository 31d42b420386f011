#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vextral {

class MainWindowPort;

// The probe's echo: one echo, this long at most.
inline constexpr int kProbeTimeoutMs = 500;
// pingOnce's time limit when the caller names none.
inline constexpr int kDefaultPingTimeoutMs = 10000;

// One ICMP echo to a host: the round trip in milliseconds, or -1 for failure.
using PingOnce = std::function<int(std::string_view host, int timeoutMs)>;

// The tip of a probe's result: the milliseconds followed by "ms", or "失败" for -1.
std::string latencyTipText(int milliseconds);

// The double-click on 用户列表框 (tipPoint recorded by the caller), with the first cell of the
// selected row, nothing when no row is selected. While no edge has been started (the tag of
// 开始按钮 is not "1") it refuses with a tip; with no row selected it does nothing (no probe of
// the local host); otherwise it starts measureLatency for the row's address on a thread of its
// own and returns at once.
void probeLatency(MainWindowPort& window, const std::optional<std::string>& selectedAddress,
                  const std::function<void(std::string address)>& startProbe);

// The probe's thread body: one echo to the address with the probe's time limit, then the result
// tip at tipPoint (staying until dismissed or replaced).
void measureLatency(MainWindowPort& window, std::string_view address, const PingOnce& ping);

}  // namespace vextral
