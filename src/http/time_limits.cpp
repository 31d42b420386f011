#include "http/time_limits.h"

#include <climits>

namespace vextral {
namespace {

int secondsToMilliseconds(int seconds) {
    return seconds > INT_MAX / 1000 ? INT_MAX : seconds * 1000;
}

}  // namespace

int apiClientTimeoutMilliseconds(int timeoutSeconds) {
    return timeoutSeconds < 1 ? 30000 : secondsToMilliseconds(timeoutSeconds);
}

std::optional<int> requestClientTimeoutMilliseconds(int timeoutSeconds) {
    if (timeoutSeconds == -1)
        return std::nullopt;
    return timeoutSeconds < 1 ? 15000 : secondsToMilliseconds(timeoutSeconds);
}

}  // namespace vextral
