#pragma once

#include <optional>

namespace vextral {

// The one value that the API client gives all four WinHttp time limits (resolve, connect, send,
// receive): the seconds as milliseconds, or 30000 for anything below 1 second.
int apiClientTimeoutMilliseconds(int timeoutSeconds);

// The same for the request-object client: below 1 second means 15000; -1 means that the
// object's own limits stay (no value).
std::optional<int> requestClientTimeoutMilliseconds(int timeoutSeconds);

}  // namespace vextral
