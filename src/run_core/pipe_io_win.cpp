/*
 * Gives overlapped pipe handles blocking reads and writes that end at a time limit or when a stop
 * event is set. readPipe and writePipe each make an event, start the operation and hand it to
 * finishIo, which waits, cancels when needed and reports the outcome. The OVERLAPPED lives on the
 * caller's stack, so neither may return while its operation is still pending.
 */
#include "run_core/pipe_io_win.h"

#include "core/unique_handle_win.h"

namespace vextral {
namespace {

// Manual-reset, so that the wait in finishIo does not use up the signal before GetOverlappedResult
// looks at the same event.
UniqueHandle makeIoEvent() {
    return UniqueHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

// Waits for the operation started with `overlapped`, cancels it when it does not end in time or
// the stop event is set, and in every case waits for it to end: until then the system may still
// write to `overlapped` and to the operation's buffer.
PipeIoOutcome finishIo(HANDLE pipe, OVERLAPPED& overlapped, DWORD timeoutMs, HANDLE stop,
                       DWORD& transferred) {
    const HANDLE events[] = {overlapped.hEvent, stop};
    // The lowest signalled index wins: when the operation has ended and the stop is set too, the
    // operation counts.
    const DWORD waited = WaitForMultipleObjects(stop ? 2 : 1, events, FALSE, timeoutMs);
    PipeIoOutcome outcome = PipeIoOutcome::Done;
    if (waited == WAIT_TIMEOUT) {
        outcome = PipeIoOutcome::TimedOut;
    } else if (waited == WAIT_OBJECT_0 + 1) {
        outcome = PipeIoOutcome::Stopped;
    } else if (waited != WAIT_OBJECT_0) {
        outcome = PipeIoOutcome::Broken;
    }
    if (outcome != PipeIoOutcome::Done) {
        CancelIoEx(pipe, &overlapped);
    }
    transferred = 0;
    if (GetOverlappedResult(pipe, &overlapped, &transferred, TRUE)) {
        // An operation that ended as it was cancelled moved its bytes: they count.
        return PipeIoOutcome::Done;
    }
    transferred = 0;
    // An abort counts as a timeout or stop only when the cancel came from here; one with another
    // cause is reported as Broken.
    if (GetLastError() == ERROR_OPERATION_ABORTED && outcome != PipeIoOutcome::Done) {
        return outcome;
    }
    return PipeIoOutcome::Broken;
}

}  // namespace

DWORD millisecondsUntil(ULONGLONG deadline) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) {
        return 0;
    }
    const ULONGLONG left = deadline - now;
    // INFINITE is 0xFFFFFFFF and would mean no bound, so a longer remainder is capped one below
    // it.
    return left >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(left);
}

PipeIoOutcome readPipe(HANDLE pipe, char* buffer, DWORD size, DWORD timeoutMs, HANDLE stop,
                       DWORD& bytesRead) {
    bytesRead = 0;
    const UniqueHandle event = makeIoEvent();
    if (!event) {
        return PipeIoOutcome::Broken;
    }
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.get();
    if (!ReadFile(pipe, buffer, size, nullptr, &overlapped) && GetLastError() != ERROR_IO_PENDING) {
        return PipeIoOutcome::Broken;
    }
    return finishIo(pipe, overlapped, timeoutMs, stop, bytesRead);
}

PipeIoOutcome writePipe(HANDLE pipe, std::string_view bytes, DWORD timeoutMs, HANDLE stop) {
    const UniqueHandle event = makeIoEvent();
    if (!event) {
        return PipeIoOutcome::Broken;
    }
    // One deadline serves all rounds: with 5000 ms, a first piece that takes 3000 leaves 2000 for
    // the next.
    const ULONGLONG deadline =
        timeoutMs == INFINITE ? ~0ULL : GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    while (!bytes.empty()) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = event.get();
        // Keeps the size within a DWORD: 300 MiB is offered as 256 MiB first, then whatever is
        // left.
        const DWORD size =
            bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
        if (!WriteFile(pipe, bytes.data(), size, nullptr, &overlapped) &&
            GetLastError() != ERROR_IO_PENDING) {
            return PipeIoOutcome::Broken;
        }
        DWORD written = 0;
        const DWORD wait = timeoutMs == INFINITE ? INFINITE : millisecondsUntil(deadline);
        const PipeIoOutcome outcome = finishIo(pipe, overlapped, wait, stop, written);
        if (outcome != PipeIoOutcome::Done) {
            return outcome;
        }
        // A write that moved nothing leaves `bytes` as it was; with no time left, this ends the
        // loop.
        if (written == 0 && wait == 0) {
            return PipeIoOutcome::TimedOut;
        }
        bytes.remove_prefix(written);
    }
    return PipeIoOutcome::Done;
}

}  // namespace vextral
