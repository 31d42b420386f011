#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/folder_facts.h"

namespace vextral {

// The access list of the companions' folder: Administrators and SYSTEM full control, Users read
// and execute, each inherited by the files and folders inside.
const std::vector<AccessEntry>& companionFolderEntries();

// The security descriptor the folder is made with, as SDDL: owner Administrators, the entries
// above, protected. The installer makes the folder with the same text.
std::string companionFolderSddl();
inline constexpr std::string_view kCompanionFolderSddl =
    "O:S-1-5-32-544D:P(A;OICI;0x1f01ff;;;S-1-5-32-544)(A;OICI;0x1f01ff;;;S-1-5-18)"
    "(A;OICI;0x1200a9;;;S-1-5-32-545)";

// Whether the launcher may run programs from a folder with these facts. A redirection is never
// trusted. Where the file system keeps the access lists set on it (`accessListsKept`), the owner
// must be Administrators or SYSTEM and the list exactly the protected list above, so that no
// program without administrator rights can have made or changed it. Where it keeps none (Wine
// answers every folder's list from the Unix permissions), what such a list could tell is not
// there to check.
bool isTrustedCompanionFolder(const FolderFacts& facts, bool accessListsKept);

// How far folders can be judged by their owner and access list on this machine.
enum class AccessListCheck {
    Full,      // the volume keeps lists, and a list set just now read back as set
    Unusable,  // lists are not kept: the volume keeps none, or the system is Wine
    Refuse,    // the volume should keep lists, but one set just now read back otherwise
};

// The volume's word (FILE_PERSISTENT_ACLS) and whether the system is Wine decide whether lists
// are kept at all; where they should be, a probe folder made with the launcher's list must read
// back as trusted (`probeReadBackTrusted`; nullopt when no probe could be made, which holds every
// folder to the full check). An unexpected difference fails closed: it could make a folder a
// user made look like one the launcher made.
AccessListCheck accessListCheck(bool volumeKeepsLists, bool runsOnWine,
                                std::optional<bool> probeReadBackTrusted);

// Whether the folder the companion folder is made in (the program-data folder) is the system's
// own: a real folder, no redirection, owned by SYSTEM, Administrators or TrustedInstaller where
// lists are kept. Anything else could let a user reach into what is made there.
bool isTrustedProgramDataFolder(const FolderFacts& facts, bool accessListsKept);

}  // namespace vextral
