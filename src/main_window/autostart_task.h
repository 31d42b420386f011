#pragma once

#include <string>
#include <string_view>

namespace vextral {

// The logon task that starts the launcher elevated: Task Scheduler's name for it (in the root
// task folder) and how its one action maps to and from the autostart entry's text, so that the
// entry rules (autostart.h) apply to the task as they did to the Run value.
inline constexpr std::wstring_view kAutostartTaskName = L"Vextral";

// The task's action: the program (quoted), its arguments and its working directory.
struct AutostartTaskAction {
    std::wstring command;
    std::wstring arguments;
    std::wstring workingDirectory;
};

// The action for an entry text such as `"C:\V\vextral.exe" auto`: the quoted path as the command,
// the rest as the arguments, the path's folder as the working directory. An unquoted text ends
// its path at the first blank.
AutostartTaskAction autostartTaskAction(std::wstring_view entryText);

// The entry text a registered action stands for: its command, quoted when it is not, then a blank
// and the arguments when there are any.
std::wstring autostartEntryTextOfAction(std::wstring_view command, std::wstring_view arguments);

// The task's definition in Task Scheduler's XML: at logon of `userId`, as that user's interactive
// token with the highest rights available, running the entry's action; started on battery and
// kept running on it, no time limit, no second instance, normal priority.
std::wstring autostartTaskXml(std::wstring_view entryText, std::wstring_view userId);

// Task Scheduler's priority for the task: 4 runs the program in the normal priority class (the
// default, 7, would run it below normal, and the edge it starts with it).
inline constexpr int kAutostartTaskPriority = 4;

}  // namespace vextral
