#pragma once

#include <vector>

#include "core/held_process.h"

namespace vextral {

// A process a test says runs or has ended; it records the terminations asked of it and the bounds
// of the waits for its end.
class FakeHeldProcess final : public HeldProcess {
  public:
    explicit FakeHeldProcess(ProcessId id, bool running = true) : id_(id), running(running) {}

    ProcessId processId() const override { return id_; }
    bool isRunning() const override { return running; }
    bool waitForEnd(int milliseconds) override {
        waits.push_back(milliseconds);
        return !running;
    }
    bool terminate() override {
        ++terminations;
        running = false;
        return true;
    }

  private:
    ProcessId id_;

  public:
    bool running;
    int terminations = 0;
    std::vector<int> waits;
};

}  // namespace vextral
