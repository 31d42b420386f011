// The installer's and uninstaller's way to the logon task "Vextral": vextral.nsi unpacks this
// program to its plug-in folder and runs it, so the task is changed through the same Task
// Scheduler store (ITaskService) and the same rules as the launcher's own.
//
//   vextral_autostart_task repoint <program>   a task that is on (its action starts auto mode)
//                                              now starts <program>, still at the logon of the
//                                              user it was made for
//   vextral_autostart_task remove <program>    the task goes when its action starts <program>;
//                                              another copy's stays
//
// Exit code 0 when done or when there was nothing to do, 1 when the task could not be changed,
// 2 for other arguments.
#include <optional>
#include <string>
#include <string_view>

#include "main_window/autostart.h"
#include "main_window/run_value_migration.h"
#include "main_window/task_autostart_entry.h"

namespace vextral {
namespace {

int repoint(std::wstring_view program) {
    const std::optional<std::wstring> user = TaskAutostartEntry().registeredUser();
    TaskAutostartEntry task(user.value_or(currentAccountName()));
    if (!readAutostartState(task)) {
        return 0;
    }
    const std::wstring wanted = autostartEntryText(program);
    return task.readEntry() == wanted || task.writeEntry(wanted) ? 0 : 1;
}

int remove(std::wstring_view program) {
    TaskAutostartEntry task;
    const std::optional<std::wstring> entry = task.readEntry();
    if (!entry || !entryStartsProgram(*entry, program)) {
        return 0;
    }
    return task.deleteEntry() ? 0 : 1;
}

}  // namespace
}  // namespace vextral

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        return 2;
    }
    const std::wstring_view command = argv[1];
    if (command == L"repoint") {
        return vextral::repoint(argv[2]);
    }
    if (command == L"remove") {
        return vextral::remove(argv[2]);
    }
    return 2;
}
