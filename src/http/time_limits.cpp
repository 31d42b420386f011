#include "http/time_limits.h"

#include <algorithm>
#include <climits>

namespace vextral {
namespace {

// Resolving the host name, connecting, sending the request, receiving the response.
constexpr int kPhaseCount = 4;

// The phase limit of each client when its caller gives less than one second.
constexpr int kApiClientDefaultSeconds = 30;
constexpr int kRequestClientDefaultSeconds = 15;

// The request object's own limits when SetTimeouts is not called (resolving has none).
constexpr int kRequestObjectDefaultTotalSeconds = 60 + 30 + 30;

// The longest wait the request object can take: it counts its wait in milliseconds.
constexpr int kLongestWaitSeconds = INT_MAX / 1000;

int secondsToMilliseconds(int seconds) {
    return seconds > INT_MAX / 1000 ? INT_MAX : seconds * 1000;
}

}  // namespace

int apiClientTimeoutMilliseconds(int timeoutSeconds) {
    return secondsToMilliseconds(timeoutSeconds < 1 ? kApiClientDefaultSeconds : timeoutSeconds);
}

std::optional<int> requestClientTimeoutMilliseconds(int timeoutSeconds) {
    if (timeoutSeconds == -1)
        return std::nullopt;
    return secondsToMilliseconds(timeoutSeconds < 1 ? kRequestClientDefaultSeconds
                                                    : timeoutSeconds);
}

std::chrono::milliseconds apiClientTotalTime(int timeoutSeconds) {
    return std::chrono::milliseconds(apiClientTimeoutMilliseconds(timeoutSeconds)) * kPhaseCount;
}

int requestClientTotalSeconds(int timeoutSeconds) {
    if (timeoutSeconds == -1)
        return kRequestObjectDefaultTotalSeconds;
    return std::min(timeoutSeconds < 1 ? kRequestClientDefaultSeconds : timeoutSeconds,
                    kLongestWaitSeconds);
}

FetchDeadline::FetchDeadline(Clock::time_point start, std::chrono::milliseconds total)
    : end_(start + total) {}

std::chrono::milliseconds FetchDeadline::remainingAt(Clock::time_point now) const {
    if (now >= end_)
        return std::chrono::milliseconds::zero();
    return std::chrono::ceil<std::chrono::milliseconds>(end_ - now);
}

int nextReceiveTimeoutMilliseconds(int phaseMilliseconds, std::chrono::milliseconds remaining) {
    if (remaining <= std::chrono::milliseconds::zero())
        return 0;
    return static_cast<int>(std::min<long long>(phaseMilliseconds, remaining.count()));
}

}  // namespace vextral
