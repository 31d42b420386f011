/*
 * Puts together the environment block a companion is started with, working on strings alone.
 * companionVariables turns the launcher's settings into variables, and environmentWith lays such a
 * list over a block; variablesNamedWith picks variables out of a block by the start of their
 * names. Both readers cut the block with entriesOf and split off the name with nameOf, so they
 * agree on what an entry is. No state is kept between calls.
 */
#include "core/child_environment.h"

#include <algorithm>

namespace vextral {
namespace {

// Folds a to z only, whatever the locale; any other letter must be written the same in both names
// to match.
wchar_t upper(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool sameLetters(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return upper(x) == upper(y); });
}

// The entries of a block, up to its first empty one.
std::vector<std::wstring_view> entriesOf(std::wstring_view block) {
    // The views point into the caller's characters, so the text behind `block` must outlive them.
    std::vector<std::wstring_view> entries;
    while (!block.empty() && block.front() != L'\0') {
        // Without a final zero, find gives npos, and the minimum makes the rest of the block the
        // last entry.
        const std::size_t end = std::min(block.find(L'\0'), block.size());
        entries.push_back(block.substr(0, end));
        block.remove_prefix(std::min(end + 1, block.size()));
    }
    return entries;
}

// The name of an entry: up to its first '=' after the first character (the system's hidden
// per-drive entries, "=C:=C:\", begin with one).
std::wstring_view nameOf(std::wstring_view entry) {
    // "=C:=C:\dir" gives "=C:", while an entry with no further '=' is its own name in full.
    return entry.substr(0, std::min(entry.find(L'=', 1), entry.size()));
}

std::wstring withoutTrailingBackslash(std::wstring_view folder) {
    std::wstring result(folder);
    // Three characters are the length of "C:\", whose backslash must stay: "C:" alone means the
    // drive's current directory.
    while (result.size() > 3 && result.back() == L'\\') {
        result.pop_back();
    }
    return result;
}

}  // namespace

std::wstring environmentWith(std::wstring_view block,
                             const std::vector<EnvironmentVariable>& settings) {
    std::wstring result;
    for (const std::wstring_view entry : entriesOf(block)) {
        const bool replaced =
            std::any_of(settings.begin(), settings.end(), [&](const EnvironmentVariable& setting) {
                return sameLetters(nameOf(entry), setting.name);
            });
        // Each entry of a replaced name is dropped, repeated ones too, so that no old value stands
        // before the new one.
        if (!replaced) {
            result.append(entry);
            result += L'\0';
        }
    }
    for (const EnvironmentVariable& setting : settings) {
        result += setting.name + L'=' + setting.value;
        result += L'\0';
    }
    result += L'\0';
    return result;
}

std::vector<EnvironmentVariable> variablesNamedWith(std::wstring_view block,
                                                    std::wstring_view prefix) {
    std::vector<EnvironmentVariable> found;
    for (const std::wstring_view entry : entriesOf(block)) {
        const std::wstring_view name = nameOf(entry);
        // A name shorter than its entry proves there is an '=', which keeps the substr past it in
        // range. A name shorter than the prefix fails on length.
        if (name.size() < entry.size() && sameLetters(name.substr(0, prefix.size()), prefix)) {
            found.push_back({std::wstring(name), std::wstring(entry.substr(name.size() + 1))});
        }
    }
    return found;
}

bool isFullFolderPath(std::wstring_view folder) {
    const auto isSeparator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    const auto isLetter = [](wchar_t c) { return upper(c) >= L'A' && upper(c) <= L'Z'; };
    const bool onDrive =
        folder.size() >= 3 && isLetter(folder[0]) && folder[1] == L':' && isSeparator(folder[2]);
    // The third character must not be a separator: "\\?\C:\x" passes, "\\\x" does not.
    const bool onShare = folder.size() >= 3 && isSeparator(folder[0]) && isSeparator(folder[1]) &&
                         !isSeparator(folder[2]);
    return onDrive || onShare;
}

std::vector<EnvironmentVariable> companionVariables(const CompanionSettings& settings) {
    std::vector<EnvironmentVariable> variables;
    // An empty setting adds no variable instead of an empty one, so environmentWith leaves the
    // block's own entry of that name standing.
    if (!settings.tempDirectory.empty()) {
        const std::wstring folder = withoutTrailingBackslash(settings.tempDirectory);
        variables.push_back({L"TEMP", folder});
        variables.push_back({L"TMP", folder});
    }
    if (!settings.commandShell.empty()) {
        variables.push_back({L"COMSPEC", std::wstring(settings.commandShell)});
    }
    if (!settings.edgeKey.empty()) {
        variables.push_back({L"N2N_KEY", std::wstring(settings.edgeKey)});
    }
    return variables;
}

}  // namespace vextral
