/*
 * Tests the decisions on which folders may hold the companions, using hand-filled FolderFacts
 * instead of folders on disk. The folder tables start from facts that are trusted, apply one
 * change per row and ask for the verdict twice: with access lists taken into account and without.
 * A separate table covers how that mode is chosen from the volume, Wine and a probe's result. The
 * expected SDDL is spelled out in full, so a change to the granted rights has to be made here too.
 */
#include "edge/companions/companion_folder_policy.h"

#include <gtest/gtest.h>

#include <functional>

namespace vextral {
namespace {

// Returns a new value on each call, so a case can alter its copy freely. The entries come from the
// policy itself, and cases below index up to entries[2], so the list needs at least three.
FolderFacts asTheLauncherMakesIt() {
    FolderFacts facts;
    facts.isDirectory = true;
    facts.ownerSid = "S-1-5-32-544";
    facts.listProtected = true;
    facts.entries = companionFolderEntries();
    return facts;
}

TEST(CompanionFolderPolicy, TheListGrantsWritingToAdministratorsAndSystemOnly) {
    // P blocks entries inherited from the parent, and OICI passes each entry on to files and
    // subfolders. Administrators (544) and SYSTEM (18) get full control, 0x1f01ff; Users (545) get
    // read and execute, 0x1200a9.
    EXPECT_EQ(companionFolderSddl(),
              "O:S-1-5-32-544D:P(A;OICI;0x1f01ff;;;S-1-5-32-544)(A;OICI;0x1f01ff;;;S-1-5-18)"
              "(A;OICI;0x1200a9;;;S-1-5-32-545)");
    EXPECT_EQ(companionFolderSddl(), kCompanionFolderSddl);  // as the installer makes it
}

// Each way another program of the user could have made or changed the folder first, where the
// file system keeps access lists; and what still counts where it keeps none.
TEST(CompanionFolderPolicy, TrustsOnlyAFolderAsTheLauncherMakesIt) {
    // An allow entry (type 0) with both inheritance flags (0x3), so in place of the Users entry
    // only the mask differs: 0x1F01FF instead of 0x1200A9.
    const AccessEntry usersWrite{0, 0x3, 0x1F01FF, "S-1-5-32-545"};
    const AccessEntry userFull{0, 0x3, 0x1F01FF, "S-1-5-21-1-2-3-1001"};
    const struct {
        const char* title;
        std::function<void(FolderFacts&)> change;
        bool trustedWhereListsAreKept;
        // Without lists, owner and entries prove nothing, so only a junction or a non-directory is
        // still refused.
        bool trustedWhereNoneAreKept;
    } cases[] = {
        {"as the launcher makes it", [](FolderFacts&) {}, true, true},
        {"owned by SYSTEM", [](FolderFacts& f) { f.ownerSid = "S-1-5-18"; }, true, true},
        {"a junction", [](FolderFacts& f) { f.isReparsePoint = true; }, false, false},
        {"a file", [](FolderFacts& f) { f.isDirectory = false; }, false, false},
        {"owned by the user, who may change its list at will",
         [](FolderFacts& f) { f.ownerSid = "S-1-5-21-1-2-3-1001"; }, false, true},
        {"its list not protected: the parent's entries flow in",
         [](FolderFacts& f) { f.listProtected = false; }, false, true},
        {"Users may write", [&](FolderFacts& f) { f.entries[2] = usersWrite; }, false, true},
        {"one more entry for the user", [&](FolderFacts& f) { f.entries.push_back(userFull); },
         false, true},
        {"an entry missing", [](FolderFacts& f) { f.entries.pop_back(); }, false, true},
        {"not inherited by what it holds", [](FolderFacts& f) { f.entries[0].flags = 0; }, false,
         true},
        {"a deny entry in its place", [](FolderFacts& f) { f.entries[2].type = 1; }, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        FolderFacts facts = asTheLauncherMakesIt();
        c.change(facts);
        EXPECT_EQ(isTrustedCompanionFolder(facts, true), c.trustedWhereListsAreKept);
        EXPECT_EQ(isTrustedCompanionFolder(facts, false), c.trustedWhereNoneAreKept);
    }
}

// Lists are set aside only where they are not kept at all; an unexpected read-back fails closed.
TEST(CompanionFolderPolicy, OnlyAVolumeWithoutListsOrWineSkipsTheListCheck) {
    const struct {
        bool volumeKeepsLists;
        bool runsOnWine;
        // Empty means no probe was made, which differs from false: on a volume with lists, empty
        // still gives Full while false gives Refuse.
        std::optional<bool> probeTrusted;
        AccessListCheck check;
    } cases[] = {
        {true, false, true, AccessListCheck::Full},
        {true, false, std::nullopt, AccessListCheck::Full},  // no probe: the full check
        {true, false, false, AccessListCheck::Refuse},
        {false, false, false, AccessListCheck::Unusable},  // FAT: no lists at all
        {true, true, false, AccessListCheck::Unusable},    // Wine answers from Unix permissions
        {true, true, true, AccessListCheck::Unusable},
    };
    // Wine outranks the probe: its rows expect Unusable whether the probe was trusted or not.
    for (const auto& c : cases) {
        EXPECT_EQ(accessListCheck(c.volumeKeepsLists, c.runsOnWine, c.probeTrusted), c.check)
            << c.volumeKeepsLists << c.runsOnWine << c.probeTrusted.value_or(-1);
    }
}

TEST(CompanionFolderPolicy, TheProgramDataFolderMustBeTheSystems) {
    const struct {
        const char* title;
        std::function<void(FolderFacts&)> change;
        bool trustedWhereListsAreKept;
        bool trustedWhereNoneAreKept;
    } cases[] = {
        {"owned by SYSTEM", [](FolderFacts&) {}, true, true},
        {"owned by Administrators", [](FolderFacts& f) { f.ownerSid = "S-1-5-32-544"; }, true,
         true},
        {"owned by TrustedInstaller",
         [](FolderFacts& f) {
             f.ownerSid = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
         },
         true, true},
        {"owned by a user", [](FolderFacts& f) { f.ownerSid = "S-1-5-21-1-2-3-1001"; }, false,
         true},
        {"a junction", [](FolderFacts& f) { f.isReparsePoint = true; }, false, false},
        {"a file", [](FolderFacts& f) { f.isDirectory = false; }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The list fields keep their defaults, yet the unchanged row expects trust: here the owner
        // decides, not the entries.
        FolderFacts facts;
        facts.isDirectory = true;
        facts.ownerSid = "S-1-5-18";
        c.change(facts);
        EXPECT_EQ(isTrustedProgramDataFolder(facts, true), c.trustedWhereListsAreKept);
        EXPECT_EQ(isTrustedProgramDataFolder(facts, false), c.trustedWhereNoneAreKept);
    }
}

}  // namespace
}  // namespace vextral
