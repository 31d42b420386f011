#pragma once

#include <windows.h>

#include <string_view>

namespace vextral {

// How a bounded read or write on an overlapped pipe handle ended.
enum class PipeIoOutcome {
    Done,      // bytes moved
    TimedOut,  // nothing (or not all) in time; the operation was cancelled
    Stopped,   // the stop event was set; the operation was cancelled
    Broken,    // the other end left, or the pipe failed
};

// Reads what has arrived, at least one byte, into `buffer`. Waits up to `timeoutMs` (INFINITE: no
// bound), less when `stop` (an event; may be null) is set. Whatever the outcome, the operation has
// ended when this returns: the buffer is no longer in use.
PipeIoOutcome readPipe(HANDLE pipe, char* buffer, DWORD size, DWORD timeoutMs, HANDLE stop,
                       DWORD& bytesRead);

// Writes all of `bytes` within `timeoutMs` in all, or ends as readPipe does. A write that does
// not end Done may have written some of the bytes: the stream is then no longer whole.
PipeIoOutcome writePipe(HANDLE pipe, std::string_view bytes, DWORD timeoutMs, HANDLE stop);

// The milliseconds left until `deadline` (a GetTickCount64 time), 0 once it has passed.
DWORD millisecondsUntil(ULONGLONG deadline);

}  // namespace vextral
