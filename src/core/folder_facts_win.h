#pragma once

#include <windows.h>

#include <string>

#include "core/folder_facts.h"

namespace vextral {

enum class Presence { Missing, Present, Unreadable };

// What the system says of a folder or file: whether it is there, a folder, a redirection, and its
// owner and access list. The security is read only when it is no redirection: a link's target is
// never looked at.
Presence readFolderFacts(const std::wstring& path, FolderFacts& facts);

// Whether this is Wine, which keeps no access lists on files (it answers them from the Unix
// permissions).
bool runsOnWine();

// Whether the volume of the path says it keeps access lists (FILE_PERSISTENT_ACLS).
bool volumeKeepsAccessLists(const std::wstring& path);

// Where the program lies (judgeProgramPlace), read on the final path the system opens it by:
// every junction and link on the way followed, the volume read from the open file. A program
// that cannot be opened or read counts as changeable by others.
ProgramPlaceReading readProgramPlace(const std::wstring& programPath);

}  // namespace vextral
