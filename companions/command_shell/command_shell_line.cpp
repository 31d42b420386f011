/*
 * Rewrites a command line by cutting and joining text, never by splitting it into arguments, so
 * quotes and blanks inside the command reach the shell unchanged. The first function returns a
 * view into the caller's text, which must outlive it; the second copies its parts into a new
 * string.
 */
#include "command_shell_line.h"

#include <algorithm>
#include <cwctype>

namespace vextral {
namespace {

bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

bool startsWithIgnoringCase(std::wstring_view text, std::wstring_view prefix) {
    // The size test must come first: std::equal is given no end for text and would read past it.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
}

// The length of the program name at the start of `line`.
std::size_t programNameLength(std::wstring_view line, std::wstring_view ownPath) {
    // Tried before the general rules, since an unquoted C:\Program Data\x.exe would otherwise end
    // at C:\Program.
    if (!ownPath.empty()) {
        if (startsWithIgnoringCase(line, ownPath) &&
            (line.size() == ownPath.size() || isBlank(line[ownPath.size()]))) {
            return ownPath.size();
        }
        // The 2 counts both quotes, which keeps the closing quote's index in range.
        if (line.size() >= ownPath.size() + 2 && line.front() == L'"' &&
            startsWithIgnoringCase(line.substr(1), ownPath) && line[ownPath.size() + 1] == L'"') {
            return ownPath.size() + 2;
        }
    }
    if (!line.empty() && line.front() == L'"') {
        const std::size_t closing = line.find(L'"', 1);
        return closing == std::wstring_view::npos ? line.size() : closing + 1;
    }
    // Without a blank the search gives npos, and min turns that into the whole length.
    return std::min(line.find_first_of(L" \t"), line.size());
}

}  // namespace

std::wstring_view argumentsAfterProgramName(std::wstring_view commandLine,
                                            std::wstring_view ownPath) {
    std::wstring_view rest = commandLine.substr(programNameLength(commandLine, ownPath));
    while (!rest.empty() && isBlank(rest.front())) {
        rest.remove_prefix(1);
    }
    return rest;
}

std::wstring commandShellLine(std::wstring_view shellPath, std::wstring_view arguments) {
    std::wstring line = L"\"";
    line.append(shellPath);
    line.append(L"\" /d");
    if (!arguments.empty()) {
        line += L' ';
        line.append(arguments);
    }
    return line;
}

}  // namespace vextral
