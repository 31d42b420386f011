/*
 * Splits a probe in two: probeLatency checks whether one may start and hands the address to
 * startProbe, while measureLatency waits for the echo and shows its result.
 */
#include "peers/latency_probe.h"

#include "main_window_port/main_window_port.h"
#include "peers/peer_texts.h"

namespace vextral {

std::string latencyTipText(int milliseconds) {
    // Zero is a valid result, an echo answered in under a millisecond; only negative values mean
    // failure.
    if (milliseconds < 0) {
        return std::string(texts::kProbeFailedTip);
    }
    return std::to_string(milliseconds).append(texts::kProbeMillisecondsUnit);
}

void probeLatency(MainWindowPort& window, const std::optional<std::string>& selectedAddress,
                  const std::function<void(std::string address)>& startProbe) {
    if (window.startButtonTag() != "1") {
        window.showTip(texts::kProbeRefusedTip, false);
        return;
    }
    if (!selectedAddress) {
        return;
    }
    startProbe(*selectedAddress);
}

void measureLatency(MainWindowPort& window, std::string_view address, const PingOnce& ping) {
    window.showTip(latencyTipText(ping(address, kProbeTimeoutMs)), false);
}

}  // namespace vextral
