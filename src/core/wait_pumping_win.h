#pragma once

namespace vextral {

// Waits the given time while the calling thread keeps serving its windows: every message that
// arrives meanwhile is handled. The only kind of wait the UI thread does. A quit message seen
// meanwhile ends the wait and is posted again for the thread's own message loop.
void waitPumping(int milliseconds);

}  // namespace vextral
