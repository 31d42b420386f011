#pragma once

#include <windows.h>

#include <memory>
#include <string_view>

#include "core/held_process.h"
#include "core/unique_handle_win.h"

namespace vextral {

// A process held by its handle, which needs SYNCHRONIZE and PROCESS_TERMINATE.
class WinHeldProcess : public HeldProcess {
  public:
    WinHeldProcess(std::shared_ptr<UniqueHandle> process, ProcessId id)
        : process_(std::move(process)), id_(id) {}

    ProcessId processId() const override { return id_; }
    bool isRunning() const override;
    bool waitForEnd(int milliseconds) override;
    bool terminate() override;

  private:
    std::shared_ptr<UniqueHandle> process_;
    ProcessId id_;
};

// The first running process named as the file of `programPath` whose image is that very file
// (compared without regard to letter case) and that runs with administrator rights, held; null
// when none runs. Processes of that name started from anywhere else, or by a plain user, are
// passed over, and left alone.
std::shared_ptr<HeldProcess> findRunningProgram(std::wstring_view programPath);

}  // namespace vextral
