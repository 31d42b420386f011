/*
 * Checks how facts about a folder, its owner, access entries and redirection, become a verdict on
 * who can change what it holds. One test judges a single folder; the other judges a program by its
 * volume and by the list of steps from the drive root down to the file. Both start from a layout
 * that passes, let each case alter a fresh copy, and compare the verdict, so a differing result
 * comes from that one alteration. The facts are built in memory, so no real folder or access list
 * is read.
 */
#include "core/folder_facts.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace vextral {
namespace {

constexpr char kAdministrators[] = "S-1-5-32-544";
constexpr char kSystem[] = "S-1-5-18";
constexpr char kUsers[] = "S-1-5-32-545";
constexpr char kAuthenticatedUsers[] = "S-1-5-11";
constexpr char kCreatorOwner[] = "S-1-3-0";
// These two are combined as bits: kInherit | kInheritOnly is 0xB, an entry that is handed down to
// what is made inside but does not count for the folder carrying it.
constexpr int kInherit = 0x3;
constexpr int kInheritOnly = 0x8;
constexpr std::uint32_t kFullControl = 0x1F01FF;
constexpr std::uint32_t kReadAndExecute = 0x1200A9;
// Differs from kReadAndExecute in the bits the cases below turn on: 0x1301BF contains 0x2 and
// 0x10000, 0x1200A9 contains neither. Granting it to ordinary users therefore changes the verdict,
// while read and execute does not.
constexpr std::uint32_t kModify = 0x1301BF;

// Program Files as Windows sets it up.
FolderFacts programFiles() {
    FolderFacts facts;
    facts.isDirectory = true;
    facts.ownerSid = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
    // Each entry is kind, inheritance flags, access mask and SID. As the cases below use them,
    // kind 0 grants and kind 1 denies. The creator-owner entry has full control but is
    // inherit-only, so it must not count against this folder.
    facts.entries = {{0, kInherit, kFullControl, kSystem},
                     {0, kInherit, kFullControl, kAdministrators},
                     {0, kInherit, kReadAndExecute, kUsers},
                     {0, kInherit | kInheritOnly, kFullControl, kCreatorOwner}};
    return facts;
}

// Each case runs twice. With lists, the expected verdict is the one in the table; without lists,
// owner and entries must be ignored, so the folder owned by a user gives false in the first call
// and true in the second. The junction gives false in both.
TEST(FolderFacts, OnlyAdministratorsCanWriteWhereNoOneElseMayChangeWhatItHolds) {
    const struct {
        const char* title;
        std::function<void(FolderFacts&)> change;
        bool administratorsOnly;
    } cases[] = {
        {"Program Files", [](FolderFacts&) {}, true},
        {"owned by Administrators", [](FolderFacts& f) { f.ownerSid = kAdministrators; }, true},
        {"a folder on C:\\ (Authenticated Users: Modify)",
         [](FolderFacts& f) {
             f.entries.push_back({0, kInherit, kModify, kAuthenticatedUsers});
         },
         false},
        {"Users may add files",
         [](FolderFacts& f) {
             f.entries.push_back({0, 0, 0x2, kUsers});
         },
         false},
        {"Users may change the list",
         [](FolderFacts& f) {
             f.entries.push_back({0, 0, 0x40000, kUsers});
         },
         false},
        {"Users hold generic write",
         [](FolderFacts& f) {
             f.entries.push_back({0, 0, 0x40000000, kUsers});
         },
         false},
        {"an entry of another kind that grants writing",
         [](FolderFacts& f) {
             // A kind the judgement does not treat as a plain grant or denial, with no SID to tell
             // whom it concerns, has to count as writing by others.
             f.entries.push_back({9, 0, 0x2, ""});
         },
         false},
        {"Users denied writing",
         [](FolderFacts& f) {
             f.entries.push_back({1, 0, 0x2, kUsers});
         },
         true},
        {"an entry only for what is made inside",
         [](FolderFacts& f) {
             // The same 0x2 right for the same users as in the case that fails above; the flags
             // 0xB alone turn the verdict around.
             f.entries.push_back({0, kInherit | kInheritOnly, 0x2, kUsers});
         },
         true},
        {"owned by the user (Downloads)",
         [](FolderFacts& f) { f.ownerSid = "S-1-5-21-1-2-3-1001"; }, false},
        {"a junction", [](FolderFacts& f) { f.isReparsePoint = true; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        FolderFacts facts = programFiles();
        c.change(facts);
        EXPECT_EQ(onlyAdministratorsCanWrite(facts, true), c.administratorsOnly);
        // Without lists only a redirection tells anything.
        EXPECT_EQ(onlyAdministratorsCanWrite(facts, false), !facts.isReparsePoint);
    }
}

// The root of a system drive as Windows sets it up: every user may make folders in it.
FolderFacts systemDriveRoot() {
    FolderFacts facts = programFiles();
    facts.ownerSid = kSystem;
    // This right must be tolerated at the root, or no program on a normally set up system drive
    // could be judged as changeable by administrators only. The Modify entry after it is
    // inherit-only and so does not apply to the root itself.
    facts.entries.push_back({0, 0, 0x4, kAuthenticatedUsers});
    facts.entries.push_back({0, kInherit | kInheritOnly, kModify, kAuthenticatedUsers});
    return facts;
}

// C:\Program Files\Vextral\vextral.exe: the root, Program Files, the program's folder, the file.
std::vector<FolderFacts> installedProgram() {
    // The order runs from the root to the file, and the cases below rely on these indexes: 0 root,
    // 1 Program Files, 2 the program's folder, 3 the file.
    FolderFacts file = programFiles();
    file.isDirectory = false;
    return {systemDriveRoot(), programFiles(), programFiles(), file};
}

// The volume can decide by itself: an NTFS stick or share is reported as removable or remote
// although its steps are unchanged. On a fixed volume with lists, one bad step is enough. The
// short path keeps just the first and last of the four steps, and must be refused although both
// would pass in a full path.
TEST(FolderFacts, AProgramIsJudgedOnItsVolumeAndEveryStepOfItsPath) {
    constexpr VolumeFacts kNtfs{VolumeFacts::Lists::Kept, false};
    const struct {
        const char* title;
        VolumeFacts volume;
        std::function<void(std::vector<FolderFacts>&)> change;
        ProgramPlace place;
    } cases[] = {
        {"installed in Program Files", kNtfs, [](auto&) {}, ProgramPlace::AdministratorsOnly},
        {"a FAT32 or exFAT stick",
         {VolumeFacts::Lists::NotKept, true},
         [](auto&) {},
         ProgramPlace::RemovableOrRemote},
        {"a fixed FAT32 volume",
         {VolumeFacts::Lists::NotKept, false},
         [](auto&) {},
         ProgramPlace::VolumeWithoutAccessLists},
        {"an NTFS stick or a share",
         {VolumeFacts::Lists::Kept, true},
         [](auto&) {},
         ProgramPlace::RemovableOrRemote},
        {"the file has no list at all", kNtfs,
         [](auto& steps) {
             // Clearing the entries is not enough to express this: in Windows an empty list grants
             // nobody access, while a missing one grants everyone full access. The separate flag
             // tells the two apart.
             steps[3].entries.clear();
             steps[3].nullList = true;
         },
         ProgramPlace::ChangeableByOthers},
        {"a folder above has no list at all", kNtfs,
         [](auto& steps) {
             steps[1].entries.clear();
             steps[1].nullList = true;
         },
         ProgramPlace::ChangeableByOthers},
        {"users may delete in a folder above", kNtfs,
         [](auto& steps) {
             steps[1].entries.push_back({0, 0, 0x40, kUsers});
         },
         ProgramPlace::ChangeableByOthers},
        {"users may rename a folder above", kNtfs,
         [](auto& steps) {
             steps[1].entries.push_back({0, 0, 0x10000, kUsers});
         },
         ProgramPlace::ChangeableByOthers},
        {"a folder above owned by the user", kNtfs,
         [](auto& steps) { steps[1].ownerSid = "S-1-5-21-1-2-3-1001"; },
         ProgramPlace::ChangeableByOthers},
        {"users may add files to the program's own folder", kNtfs,
         [](auto& steps) {
             steps[2].entries.push_back({0, 0, 0x2, kUsers});
         },
         ProgramPlace::ChangeableByOthers},
        {"too short a path", kNtfs,
         [](auto& steps) { steps.erase(steps.begin() + 1, steps.end() - 1); },
         ProgramPlace::ChangeableByOthers},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<FolderFacts> steps = installedProgram();
        c.change(steps);
        EXPECT_EQ(judgeProgramPlace(c.volume, steps), c.place);
    }
    // A redirection at any depth, lists kept or unknowable (Wine).
    for (const VolumeFacts::Lists lists :
         {VolumeFacts::Lists::Kept, VolumeFacts::Lists::Unknowable}) {
        EXPECT_EQ(judgeProgramPlace({lists, false}, installedProgram()),
                  ProgramPlace::AdministratorsOnly);
        // The bound matches the four steps of installedProgram(); a step added there needs a
        // higher bound here to be covered.
        for (std::size_t depth = 0; depth < 4; ++depth) {
            SCOPED_TRACE(depth);
            std::vector<FolderFacts> steps = installedProgram();
            steps[depth].isReparsePoint = true;
            EXPECT_EQ(judgeProgramPlace({lists, false}, steps), ProgramPlace::ChangeableByOthers);
        }
    }
}

}  // namespace
}  // namespace vextral
