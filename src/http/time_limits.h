#pragma once

#include <chrono>
#include <optional>

namespace vextral {

// The one value that the API client gives all four WinHttp time limits (resolve, connect, send,
// receive): the seconds as milliseconds, or 30000 for anything below 1 second.
int apiClientTimeoutMilliseconds(int timeoutSeconds);

// The same for the request-object client: below 1 second means 15000; -1 means that the
// object's own limits stay (no value).
std::optional<int> requestClientTimeoutMilliseconds(int timeoutSeconds);

// The time a whole fetch may take. Each of the four limits above bounds one phase only (and the
// receive limit only the wait for the next bytes, so a server that trickles its body never
// reaches it). A fetch goes through the four phases one after the other, so a fetch whose every
// phase stays within its limit ends within their sum: that sum, four times the one value, is the
// limit of the whole fetch, from its start to the last byte of the body. Redirects repeat phases
// within the same limit.
std::chrono::milliseconds apiClientTotalTime(int timeoutSeconds);

// The time a whole fetch of the request-object client may take, from its Send to the last byte
// of the body, in whole seconds as its WaitForResponse takes them: the time limit itself (15
// seconds below 1). The object's four limits each bound one phase only, and Wine's (8.0) object
// does not bound the wait for the response's headers at all; bounding the whole fetch by the limit
// makes the limit hold wherever the client runs. With -1 the object's own limits stay; those are
// none for resolving, 60 seconds for connecting and 30 each for sending and receiving, so the
// whole fetch may take 120 seconds. At most 2147483 seconds (24 days), so that the object's wait
// in milliseconds fits a 32-bit number.
int requestClientTotalSeconds(int timeoutSeconds);

// The end of a fetch's time, counted from its start on the steady clock.
class FetchDeadline {
  public:
    using Clock = std::chrono::steady_clock;

    FetchDeadline(Clock::time_point start, std::chrono::milliseconds total);

    // The time left at `now`; zero once the deadline has passed.
    std::chrono::milliseconds remainingAt(Clock::time_point now) const;
    std::chrono::milliseconds remaining() const { return remainingAt(Clock::now()); }

  private:
    Clock::time_point end_;
};

// The receive limit for the next wait for body bytes: the phase limit, shortened to the time the
// deadline leaves (rounded up to whole milliseconds). Zero when no time is left: WinHttp takes a
// zero limit as "wait forever", so the caller must stop reading instead of waiting.
int nextReceiveTimeoutMilliseconds(int phaseMilliseconds, std::chrono::milliseconds remaining);

}  // namespace vextral
