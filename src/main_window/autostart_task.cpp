/*
 * Translates between the autostart entry's single text and the separate fields of a task action,
 * and writes the task definition around that action. autostartTaskXml takes its fields from
 * autostartTaskAction, which relies on splitEntryText to part program and arguments.
 * autostartEntryTextOfAction goes the other way, so a registered action can be judged by the same
 * rules as an entry. Everything here only computes text; registering the task is left to the
 * caller.
 */
#include "main_window/autostart_task.h"

#include "main_window/launcher_path.h"

namespace vextral {
namespace {

std::wstring quoted(std::wstring_view path) {
    return L"\"" + std::wstring(path) + L"\"";
}

// The path an entry text starts and what follows it after the blank.
struct EntryParts {
    // Both are views into the text given to splitEntryText and are valid only as long as it is.
    std::wstring_view path;
    std::wstring_view arguments;
};

EntryParts splitEntryText(std::wstring_view text) {
    std::wstring_view rest;
    std::wstring_view path;
    if (text.starts_with(L'"')) {
        const std::size_t closing = text.find(L'"', 1);
        // The closing quote's index is one more than the path's length, as the opening quote sits
        // at 0: in `"C:\V\vextral.exe" auto` it is at 17 and the path has 16 characters. Without a
        // closing quote, npos as the count takes everything left.
        path = text.substr(1, closing == std::wstring_view::npos ? closing : closing - 1);
        rest = closing == std::wstring_view::npos ? std::wstring_view() : text.substr(closing + 1);
    } else {
        const std::size_t blank = text.find(L' ');
        path = text.substr(0, blank);
        rest = blank == std::wstring_view::npos ? std::wstring_view() : text.substr(blank);
    }
    // Strips every blank before the arguments, so a text rebuilt from the action has exactly one
    // there. Blanks within the arguments stay.
    while (rest.starts_with(L' ')) {
        rest.remove_prefix(1);
    }
    return {path, rest};
}

// Text for an XML element's content: the five characters XML reserves become references.
std::wstring xmlEscaped(std::wstring_view text) {
    std::wstring escaped;
    // Works character by character into a new string, so the ampersand of an inserted reference is
    // never escaped again.
    for (const wchar_t c : text) {
        switch (c) {
            case L'&':
                escaped += L"&amp;";
                break;
            case L'<':
                escaped += L"&lt;";
                break;
            case L'>':
                escaped += L"&gt;";
                break;
            case L'"':
                escaped += L"&quot;";
                break;
            case L'\'':
                escaped += L"&apos;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// Escapes the content but not `name`, which must already be a valid tag name.
std::wstring element(std::wstring_view name, std::wstring_view content) {
    return L"<" + std::wstring(name) + L">" + xmlEscaped(content) + L"</" + std::wstring(name) +
           L">";
}

}  // namespace

AutostartTaskAction autostartTaskAction(std::wstring_view entryText) {
    const EntryParts parts = splitEntryText(entryText);
    // splitEntryText removed the quotes, so they are put back for the command, while the folder is
    // taken from the bare path.
    return {quoted(parts.path), std::wstring(parts.arguments),
            std::wstring(splitLauncherPath(parts.path).directory)};
}

std::wstring autostartEntryTextOfAction(std::wstring_view command, std::wstring_view arguments) {
    // Quoting a bare command keeps a path with blanks whole when the text is split again: C:\My
    // Apps\v.exe would otherwise end at C:\My.
    std::wstring text = command.starts_with(L'"') ? std::wstring(command) : quoted(command);
    if (!arguments.empty()) {
        text += L" ";
        text += arguments;
    }
    return text;
}

std::wstring autostartTaskXml(std::wstring_view entryText, std::wstring_view userId) {
    const AutostartTaskAction action = autostartTaskAction(entryText);
    // Built ahead of the document because the arguments and the working directory are optional,
    // and their elements are left out when empty.
    std::wstring exec = L"      " + element(L"Command", action.command) + L"\r\n";
    if (!action.arguments.empty()) {
        exec += L"      " + element(L"Arguments", action.arguments) + L"\r\n";
    }
    if (!action.workingDirectory.empty()) {
        exec += L"      " + element(L"WorkingDirectory", action.workingDirectory) + L"\r\n";
    }
    // The user id goes in twice: in the trigger it limits the start to that user's logon, in the
    // principal it names the account the launcher runs as. Both must be the same user, or one
    // person's logon would concern another's session.
    return L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
           L"<Task version=\"1.2\" "
           L"xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\r\n"
           L"  <RegistrationInfo>\r\n"
           L"    <Author>Vextral</Author>\r\n"
           L"  </RegistrationInfo>\r\n"
           L"  <Triggers>\r\n"
           L"    <LogonTrigger>\r\n"
           L"      <Enabled>true</Enabled>\r\n"
           L"      " +
           element(L"UserId", userId) +
           L"\r\n"
           L"    </LogonTrigger>\r\n"
           L"  </Triggers>\r\n"
           L"  <Principals>\r\n"
           L"    <Principal>\r\n"
           L"      " +
           element(L"UserId", userId) +
           L"\r\n"
           L"      <LogonType>InteractiveToken</LogonType>\r\n"
           L"      <RunLevel>HighestAvailable</RunLevel>\r\n"
           L"    </Principal>\r\n"
           L"  </Principals>\r\n"
           L"  <Settings>\r\n"
           // Only the logon starts it: its own user may not start the elevated launcher at will.
           L"    <AllowStartOnDemand>false</AllowStartOnDemand>\r\n"
           L"    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\r\n"
           L"    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\r\n"
           L"    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\r\n"
           L"    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>\r\n"
           L"    <Enabled>true</Enabled>\r\n"
           L"    <Priority>" +
           std::to_wstring(kAutostartTaskPriority) +
           L"</Priority>\r\n"
           L"  </Settings>\r\n"
           L"  <Actions>\r\n"
           L"    <Exec>\r\n" +
           exec +
           L"    </Exec>\r\n"
           L"  </Actions>\r\n"
           L"</Task>\r\n";
}

}  // namespace vextral
