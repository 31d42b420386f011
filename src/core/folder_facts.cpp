#include "core/folder_facts.h"

#include <algorithm>
#include <string_view>

namespace vextral {
namespace {

constexpr std::string_view kAdministrators = "S-1-5-32-544";
constexpr std::string_view kSystem = "S-1-5-18";
constexpr std::string_view kTrustedInstaller =
    "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
constexpr int kAccessDenied = 1;
constexpr int kInheritOnly = 0x8;
// Rights that change what a folder or file holds or who may: write data or add a file, append or
// add a folder, write attributes, delete a child, delete, change the list, take ownership, and
// the generic write and all.
constexpr std::uint32_t kWritingRights =
    0x2 | 0x4 | 0x100 | 0x10 | 0x40 | 0x10000 | 0x40000 | 0x80000 | 0x40000000 | 0x10000000;

// Rights on a folder above the program's that let its holder take away or swap what the folder
// holds: delete a child, delete or rename the folder itself, change the list, take ownership, and
// generic all. Adding files or folders does not reach what is already there.
constexpr std::uint32_t kReplacingRights = 0x40 | 0x10000 | 0x40000 | 0x80000 | 0x10000000;

bool isAdministrator(std::string_view sid) {
    return sid == kAdministrators || sid == kSystem || sid == kTrustedInstaller;
}

// Whether an entry gives someone who is no administrator one of `rights` on the object itself.
bool grantsOthers(const FolderFacts& facts, std::uint32_t rights) {
    return std::any_of(facts.entries.begin(), facts.entries.end(), [&](const AccessEntry& entry) {
        const bool applies = (entry.flags & kInheritOnly) == 0;
        return applies && entry.type != kAccessDenied && (entry.mask & rights) != 0 &&
               !isAdministrator(entry.sid);
    });
}

// A folder above the program's own: others may add to it, but nothing it holds may be deleted
// or renamed by them, nor may they change the folder's list or owner.
bool onlyAdministratorsCanReplaceWithin(const FolderFacts& facts) {
    return !facts.isReparsePoint && !facts.nullList && isAdministrator(facts.ownerSid) &&
           !grantsOthers(facts, kReplacingRights);
}

}  // namespace

bool onlyAdministratorsCanWrite(const FolderFacts& facts, bool accessListsKept) {
    if (facts.isReparsePoint) {
        return false;
    }
    if (!accessListsKept) {
        return true;
    }
    return !facts.nullList && isAdministrator(facts.ownerSid) &&
           !grantsOthers(facts, kWritingRights);
}

ProgramPlace judgeProgramPlace(const VolumeFacts& volume, const std::vector<FolderFacts>& steps) {
    if (volume.removableOrRemote) {
        return ProgramPlace::RemovableOrRemote;
    }
    if (volume.lists == VolumeFacts::Lists::NotKept) {
        return ProgramPlace::VolumeWithoutAccessLists;
    }
    // The root, the program's folder and the program at the least.
    if (steps.size() < 3) {
        return ProgramPlace::ChangeableByOthers;
    }
    const bool listsKept = volume.lists == VolumeFacts::Lists::Kept;
    for (std::size_t step = 0; step < steps.size(); ++step) {
        const FolderFacts& facts = steps[step];
        const bool ownOrProgram = step + 2 >= steps.size();
        const bool passes = !listsKept     ? !facts.isReparsePoint
                            : ownOrProgram ? onlyAdministratorsCanWrite(facts, true)
                                           : onlyAdministratorsCanReplaceWithin(facts);
        if (!passes) {
            return ProgramPlace::ChangeableByOthers;
        }
    }
    return ProgramPlace::AdministratorsOnly;
}

}  // namespace vextral
