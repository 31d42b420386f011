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

// Whether the folder or file is there and onlyAdministratorsCanWrite holds for it, lists judged
// where the volume keeps them and the system is not Wine.
bool onlyAdministratorsCanChange(const std::wstring& path);

}  // namespace vextral
