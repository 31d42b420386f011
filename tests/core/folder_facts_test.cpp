#include "core/folder_facts.h"

#include <gtest/gtest.h>

#include <functional>

namespace vextral {
namespace {

constexpr char kAdministrators[] = "S-1-5-32-544";
constexpr char kSystem[] = "S-1-5-18";
constexpr char kUsers[] = "S-1-5-32-545";
constexpr char kAuthenticatedUsers[] = "S-1-5-11";
constexpr char kCreatorOwner[] = "S-1-3-0";
constexpr int kInherit = 0x3;
constexpr int kInheritOnly = 0x8;
constexpr std::uint32_t kFullControl = 0x1F01FF;
constexpr std::uint32_t kReadAndExecute = 0x1200A9;
constexpr std::uint32_t kModify = 0x1301BF;

// Program Files as Windows sets it up.
FolderFacts programFiles() {
    FolderFacts facts;
    facts.isDirectory = true;
    facts.ownerSid = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
    facts.entries = {{0, kInherit, kFullControl, kSystem},
                     {0, kInherit, kFullControl, kAdministrators},
                     {0, kInherit, kReadAndExecute, kUsers},
                     {0, kInherit | kInheritOnly, kFullControl, kCreatorOwner}};
    return facts;
}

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

}  // namespace
}  // namespace vextral
