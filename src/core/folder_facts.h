#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vextral {

// One entry of a folder's access list, as the system reports it.
struct AccessEntry {
    int type = 0;            // 0: access allowed
    int flags = 0;           // inheritance flags; 0x3: object and container inherit
    std::uint32_t mask = 0;  // the access rights
    std::string sid;         // "S-1-5-32-544" and the like
    bool operator==(const AccessEntry&) const = default;
};

// What the launcher learns about a folder before it runs programs from it.
struct FolderFacts {
    bool isDirectory = false;
    bool isReparsePoint = false;  // a junction, a symbolic link or another redirection
    std::string ownerSid;
    bool listProtected = false;  // nothing inherited from the parent
    std::vector<AccessEntry> entries;
};

// Whether only administrators (Administrators, SYSTEM, TrustedInstaller) can change what the
// folder or file holds: its owner is one of them (an owner can always change the list), and its
// list grants no one else a right to write, add, delete or change the list. Entries that only
// pass down to what is made inside count for nothing here. Where the file system keeps no lists
// (`accessListsKept` false) only a redirection is refused.
bool onlyAdministratorsCanWrite(const FolderFacts& facts, bool accessListsKept);

}  // namespace vextral
