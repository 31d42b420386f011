#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main_window/autostart.h"

namespace vextral {

// The autostart entry as the logon task "Vextral" in the root folder of Task Scheduler, reached
// through its COM interface (ITaskService); the entry's text is the task's action
// (autostart_task.h). Windows build only. Any thread: each call joins COM for its own duration.
class TaskAutostartEntry final : public AutostartEntry {
  public:
    // The task is written to start at the logon of `userId` (an account as DOMAIN\name).
    explicit TaskAutostartEntry(std::wstring userId);
    // ... of the account this process runs as.
    TaskAutostartEntry();

    std::optional<std::wstring> readEntry() const override;
    bool writeEntry(std::wstring_view text) override;
    bool deleteEntry() override;

    // The account the registered task runs as; nullopt when there is no task.
    std::optional<std::wstring> registeredUser() const;

  private:
    std::wstring userId_;
};

// The account this process runs as, DOMAIN\name; empty when it cannot be read.
std::wstring currentAccountName();

}  // namespace vextral
