/*
 * Judges folders from facts already read, touching no file system itself. One entry table feeds
 * both the SDDL text a folder is created with and the comparison that later accepts it, so the two
 * cannot drift apart. accessListCheck decides beforehand whether owners and lists count at all,
 * which callers pass on as `accessListsKept`.
 */
#include "edge/companions/companion_folder_policy.h"

#include <cstdio>

namespace vextral {
namespace {

constexpr char kAdministrators[] = "S-1-5-32-544";
constexpr char kSystem[] = "S-1-5-18";
constexpr char kUsers[] = "S-1-5-32-545";
constexpr char kTrustedInstaller[] =
    "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
constexpr int kAccessAllowed = 0;
constexpr int kObjectAndContainerInherit = 0x3;
constexpr std::uint32_t kFullControl = 0x1F01FF;     // FILE_ALL_ACCESS
constexpr std::uint32_t kReadAndExecute = 0x1200A9;  // FILE_GENERIC_READ | FILE_GENERIC_EXECUTE

}  // namespace

const std::vector<AccessEntry>& companionFolderEntries() {
    static const std::vector<AccessEntry> entries = {
        {kAccessAllowed, kObjectAndContainerInherit, kFullControl, kAdministrators},
        {kAccessAllowed, kObjectAndContainerInherit, kFullControl, kSystem},
        {kAccessAllowed, kObjectAndContainerInherit, kReadAndExecute, kUsers},
    };
    return entries;
}

std::string companionFolderSddl() {
    std::string sddl = std::string("O:") + kAdministrators + "D:P";
    for (const AccessEntry& entry : companionFolderEntries()) {
        char mask[16];
        // Lowercase hex, so 0x1F01FF becomes "0x1f01ff" as in kCompanionFolderSddl. The type and
        // OICI flags are fixed text here: changing them in an entry needs a change here too.
        std::snprintf(mask, sizeof(mask), "0x%lx", static_cast<unsigned long>(entry.mask));
        sddl += std::string("(A;OICI;") + mask + ";;;" + entry.sid + ")";
    }
    return sddl;
}

bool isTrustedCompanionFolder(const FolderFacts& facts, bool accessListsKept) {
    if (!facts.isDirectory || facts.isReparsePoint) {
        return false;
    }
    if (!accessListsKept) {
        return true;
    }
    const bool trustedOwner = facts.ownerSid == kAdministrators || facts.ownerSid == kSystem;
    // The vectors compare element by element, so an extra, missing or reordered entry also fails.
    return trustedOwner && facts.listProtected && facts.entries == companionFolderEntries();
}

AccessListCheck accessListCheck(bool volumeKeepsLists, bool runsOnWine,
                                std::optional<bool> probeReadBackTrusted) {
    if (!volumeKeepsLists || runsOnWine) {
        return AccessListCheck::Unusable;
    }
    // Without a probe result the answer is Full, the strict check, not Unusable.
    return probeReadBackTrusted.value_or(true) ? AccessListCheck::Full : AccessListCheck::Refuse;
}

bool isTrustedProgramDataFolder(const FolderFacts& facts, bool accessListsKept) {
    if (!facts.isDirectory || facts.isReparsePoint) {
        return false;
    }
    // Unlike the companion folder, the parent may belong to TrustedInstaller, and its entries are
    // not compared.
    return !accessListsKept || facts.ownerSid == kSystem || facts.ownerSid == kAdministrators ||
           facts.ownerSid == kTrustedInstaller;
}

}  // namespace vextral
