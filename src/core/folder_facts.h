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
    bool nullList = false;       // no list at all: everyone may do everything
    std::vector<AccessEntry> entries;
};

// Whether only administrators (Administrators, SYSTEM, TrustedInstaller) can change what the
// folder or file holds: its owner is one of them (an owner can always change the list), and its
// list grants no one else a right to write, add, delete or change the list. Entries that only
// pass down to what is made inside count for nothing here. Where the file system keeps no lists
// (`accessListsKept` false) only a redirection is refused.
bool onlyAdministratorsCanWrite(const FolderFacts& facts, bool accessListsKept);

// The volume that holds a program.
struct VolumeFacts {
    enum class Lists {
        Kept,        // the file system keeps access lists (FILE_PERSISTENT_ACLS)
        NotKept,     // FAT32, exFAT and the like: anyone may change anything
        Unknowable,  // Wine, which answers every list from the Unix permissions
    };
    Lists lists = Lists::NotKept;
    bool removableOrRemote = false;  // a stick, a card or a network share
};

// Where a program lies, as far as the programs it runs elevated at logon are concerned.
enum class ProgramPlace {
    AdministratorsOnly,        // only administrators can change it or any folder above it
    ChangeableByOthers,        // a folder or the file others may change, or a redirection
    VolumeWithoutAccessLists,  // nothing on the volume keeps anyone out
    RemovableOrRemote,         // a stick or a share: whoever holds it changes it
};

// Judges a program from its volume and `steps`: the facts of every folder of its final path, from
// the volume's root down, and last those of the program file. The program and its own folder must
// pass onlyAdministratorsCanWrite. A folder above may let others add files and folders (the
// root of a system drive lets every user make folders), but not delete or rename what it
// holds, nor change its own list or owner. A redirection or a missing list anywhere refuses.
// Where lists are unknowable only a redirection counts.
ProgramPlace judgeProgramPlace(const VolumeFacts& volume, const std::vector<FolderFacts>& steps);

// A program's place, and the path that reached it once every redirection was followed: what the
// logon task may name.
struct ProgramPlaceReading {
    ProgramPlace place = ProgramPlace::ChangeableByOthers;
    std::wstring finalPath;
};

}  // namespace vextral
