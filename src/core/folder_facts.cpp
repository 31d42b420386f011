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

bool isAdministrator(std::string_view sid) {
    return sid == kAdministrators || sid == kSystem || sid == kTrustedInstaller;
}

}  // namespace

bool onlyAdministratorsCanWrite(const FolderFacts& facts, bool accessListsKept) {
    if (facts.isReparsePoint) {
        return false;
    }
    if (!accessListsKept) {
        return true;
    }
    return isAdministrator(facts.ownerSid) &&
           std::none_of(facts.entries.begin(), facts.entries.end(), [](const AccessEntry& entry) {
               const bool applies = (entry.flags & kInheritOnly) == 0;
               return applies && entry.type != kAccessDenied &&
                      (entry.mask & kWritingRights) != 0 && !isAdministrator(entry.sid);
           });
}

}  // namespace vextral
