#pragma once

#include <optional>
#include <string>

namespace vextral {

// The machine's program-data folder (the ProgramData known folder), without a trailing
// backslash; nullopt when the system cannot give it. Asked of the shell by its known-folder id,
// never read from an environment variable, which every program of the user can set.
std::optional<std::wstring> programDataFolder();

// Makes sure that `<base>\Vextral\bin` exists as a folder that only Administrators and SYSTEM can
// write, and returns its path ending in a backslash; nullopt when it cannot.
//
// The launcher runs its companion programs from there with administrator rights, so nothing a
// program of the user writes may reach into it. Each of `<base>\Vextral` and `<base>\Vextral\bin`
// is trusted only when it is a real folder (no junction or other reparse point) owned by
// Administrators or SYSTEM with exactly the protected access list the launcher sets:
// Administrators and SYSTEM full control, Users read and execute, inherited by what it holds, and
// nothing inherited from above. A folder that is not trusted is moved aside (a junction is moved
// as the link, never followed) and made anew with that access list.
std::optional<std::wstring> prepareCompanionFolder(const std::wstring& base);

// Whether `path` is a folder as prepareCompanionFolder leaves it (for its checks and tests).
bool isTrustedCompanionFolder(const std::wstring& path);

}  // namespace vextral
