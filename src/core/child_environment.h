#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vextral {

// One variable of an environment block.
struct EnvironmentVariable {
    std::wstring name;
    std::wstring value;
};

// An environment block ("NAME=value" entries, each ending in a zero character, the block ending
// in one more) made of the entries of `block` without those named by `settings` (names count in
// any letter case), followed by `settings` in their order. `block` may lack its final zero.
std::wstring environmentWith(std::wstring_view block,
                             const std::vector<EnvironmentVariable>& settings);

// The variables of `block` whose names begin with `prefix` (letters in any case), in its order.
std::vector<EnvironmentVariable> variablesNamedWith(std::wstring_view block,
                                                    std::wstring_view prefix);

// What a companion of the launcher finds in its environment besides the system's variables.
struct CompanionSettings {
    // TEMP and TMP: the companion folder, which only administrators can write.
    std::wstring_view tempDirectory = {};
    // COMSPEC: the program the C runtime's system() starts for a command.
    std::wstring_view commandShell = {};
    // N2N_KEY: the key the edge encrypts with; empty: none is set.
    std::wstring_view edgeKey = {};
};

// Whether `folder` names a folder by its full path: on a drive ("C:\...") or a share
// ("\\server\share...", "\\?\C:\..."). A companion is started only in such a folder of its own,
// the companion folder: an empty, relative or drive-relative folder would be resolved against the
// launcher's current directory, and a companion started without its folder would work in the
// launcher's folder with the system's cmd.exe as COMSPEC, which runs the user's AutoRun.
bool isFullFolderPath(std::wstring_view folder);

// The variables a companion gets on top of the system's (in this order: TEMP, TMP, COMSPEC,
// N2N_KEY; each only when given). The user's own variables never reach a companion: TEMP, TMP,
// COMSPEC and PATH are the user's to write, and cmd runs the user's AutoRun. A folder keeps no
// trailing backslash, but for a drive's root ("C:\").
std::vector<EnvironmentVariable> companionVariables(const CompanionSettings& settings);

}  // namespace vextral
