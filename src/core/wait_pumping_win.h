#pragma once

namespace vextral {

// Waits the given time while the calling thread keeps serving its windows: every message that
// arrives meanwhile is handled. The only kind of wait the UI thread does. A quit message seen
// meanwhile ends the wait at once and is posted again for the thread's own message loop; then
// the result is false, so that a caller that waits in steps stops instead of finding the quit
// message again at every step.
bool waitPumping(int milliseconds);

// The same, until the event is set or the time has passed (or a quit message is seen): true when
// the event was set.
bool waitPumpingFor(void* event, int milliseconds);

}  // namespace vextral
