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
// program of the user writes may reach into it. `base` itself must be the system's (see
// isTrustedProgramDataFolder), and where the volume should keep access lists but a probe shows it
// does not keep the launcher's, nothing is trusted. Each of `<base>\Vextral` and
// `<base>\Vextral\bin` is kept only when isTrustedCompanionFolder says so of it. A folder that is
// not is moved aside (a junction is moved as the link, never followed) and made anew with the
// launcher's access list; a folder the launcher has just made with that list is trusted as made.
std::optional<std::wstring> prepareCompanionFolder(const std::wstring& base);

}  // namespace vextral
