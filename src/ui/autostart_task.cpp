/*
 * Translates between the autostart entry's single line of text and a Task Scheduler task.
 * autostartTaskAction splits the line into command, arguments and working directory, and
 * autostartTaskXml puts these into a logon task's XML. autostartEntryTextOfAction goes the other
 * way, joining command and arguments into a line that can be compared with an entry text.
 */
#include "ui/autostart_task.h"

#include "ui/launcher_path.h"

namespace vextral {
namespace {

std::wstring quoted(std::wstring_view path) {
    return L"\"" + std::wstring(path) + L"\"";
}

// The path an entry text starts and what follows it after the blank.
struct EntryParts {
    std::wstring_view path;
    std::wstring_view arguments;
};

// For "C:\a b\x.exe" auto, with its quotes, the closing quote is at 13, so the path is the 12
// characters from 1 and the rest is auto. Without a closing quote everything after the first one
// is the path. An unquoted text is cut at its first blank, so a path with blanks must be quoted.
EntryParts splitEntryText(std::wstring_view text) {
    std::wstring_view rest;
    std::wstring_view path;
    if (text.starts_with(L'"')) {
        const std::size_t closing = text.find(L'"', 1);
        path = text.substr(1, closing == std::wstring_view::npos ? closing : closing - 1);
        rest = closing == std::wstring_view::npos ? std::wstring_view() : text.substr(closing + 1);
    } else {
        const std::size_t blank = text.find(L' ');
        path = text.substr(0, blank);
        rest = blank == std::wstring_view::npos ? std::wstring_view() : text.substr(blank);
    }
    while (rest.starts_with(L' ')) {
        rest.remove_prefix(1);
    }
    return {path, rest};
}

// Text for an XML element's content: the five characters XML reserves become references.
std::wstring xmlEscaped(std::wstring_view text) {
    std::wstring escaped;
    for (const wchar_t c : text) {
        switch (c) {
            case L'&': escaped += L"&amp;"; break;
            case L'<': escaped += L"&lt;"; break;
            case L'>': escaped += L"&gt;"; break;
            case L'"': escaped += L"&quot;"; break;
            case L'\'': escaped += L"&apos;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

// Only the content is escaped; the name must be a valid element name.
std::wstring element(std::wstring_view name, std::wstring_view content) {
    return L"<" + std::wstring(name) + L">" + xmlEscaped(content) + L"</" + std::wstring(name) +
           L">";
}

}  // namespace

AutostartTaskAction autostartTaskAction(std::wstring_view entryText) {
    const EntryParts parts = splitEntryText(entryText);
    return {quoted(parts.path), std::wstring(parts.arguments),
            std::wstring(splitLauncherPath(parts.path).directory)};
}

std::wstring autostartEntryTextOfAction(std::wstring_view command, std::wstring_view arguments) {
    // A command that is already quoted is taken as it is, so the result of autostartTaskAction
    // comes back without doubled quotes.
    std::wstring text = command.starts_with(L'"') ? std::wstring(command) : quoted(command);
    if (!arguments.empty()) {
        text += L" ";
        text += arguments;
    }
    return text;
}

std::wstring autostartTaskXml(std::wstring_view entryText, std::wstring_view userId) {
    const AutostartTaskAction action = autostartTaskAction(entryText);
    // `exec` is finished XML with its texts escaped. It is joined in below directly, since passing
    // it through element would escape its tags too.
    std::wstring exec = element(L"Command", action.command);
    if (!action.arguments.empty()) {
        exec += element(L"Arguments", action.arguments);
    }
    if (!action.workingDirectory.empty()) {
        exec += element(L"WorkingDirectory", action.workingDirectory);
    }
    // The Context of Actions must equal the Principal's id, here Author. The trigger names the
    // user, so another user's logon does not start the task. The settings replace defaults that
    // would hinder a program meant to keep running: no start on battery power, a stop when the
    // power cable is pulled, and a limit on the running time, which PT0S lifts.
    return L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"
           L"<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">"
           L"<RegistrationInfo>" +
           element(L"Author", L"Vextral") +
           L"</RegistrationInfo>"
           L"<Triggers><LogonTrigger><Enabled>true</Enabled>" +
           element(L"UserId", userId) +
           L"</LogonTrigger></Triggers>"
           L"<Principals><Principal id=\"Author\">" +
           element(L"UserId", userId) +
           L"<LogonType>InteractiveToken</LogonType>"
           L"<RunLevel>HighestAvailable</RunLevel>"
           L"</Principal></Principals>"
           L"<Settings>"
           L"<MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>"
           L"<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>"
           L"<StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>"
           L"<ExecutionTimeLimit>PT0S</ExecutionTimeLimit>"
           L"<Enabled>true</Enabled>"
           L"<Priority>" +
           std::to_wstring(kAutostartTaskPriority) +
           L"</Priority>"
           L"</Settings>"
           L"<Actions Context=\"Author\"><Exec>" +
           exec + L"</Exec></Actions></Task>";
}

}  // namespace vextral
