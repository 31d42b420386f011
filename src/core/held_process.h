#pragma once

#include <memory>

#include "core/process_list.h"

namespace vextral {

// A process the launcher holds open. While it is held, the system gives its id to no other
// process, so whatever the launcher sends to that id (the console signal, a kill) reaches this
// process or none, never a stranger that got the id after it ended.
class HeldProcess {
  public:
    virtual ~HeldProcess() = default;

    virtual ProcessId processId() const = 0;
    // Whether it has not ended yet.
    virtual bool isRunning() const = 0;
    // Waits up to `milliseconds` for it to end: true once it has.
    virtual bool waitForEnd(int milliseconds) = 0;
    // Ends it (only it): false when it cannot.
    virtual bool terminate() = 0;
};

}  // namespace vextral
