/*
 * Exercises the in-memory settings store only through its public calls. Values go in by exact
 * name, and a read hands back the caller's default when nothing usable is stored under that name.
 * Writes can be made to fail with a given reason and then to work again. Each test builds its own
 * store, so no state passes between tests.
 */
#include "settings/memory_settings_store.h"

#include <gtest/gtest.h>

#include <optional>

namespace vextral {
namespace {

TEST(MemorySettingsStore, ReadsTheDefaultForMissingEmptyAndNonTextValues) {
    MemorySettingsStore store;
    store.writeSetting("Param", "");
    store.writeNonTextSetting("IP");
    EXPECT_EQ(store.readSetting("Name", "fallback"), "fallback");
    EXPECT_EQ(store.readSetting("Param", "-r"), "-r");
    EXPECT_EQ(store.readSetting("IP", ""), "");
    EXPECT_EQ(store.readSetting("IP", "192.168.155.1"), "192.168.155.1");
}

TEST(MemorySettingsStore, WritesAndDeletesByName) {
    MemorySettingsStore store;
    EXPECT_TRUE(store.writeSetting("P2P", "No"));
    EXPECT_EQ(store.readSetting("P2P", "yes"), "No");
    EXPECT_EQ(store.readSetting("p2p", "yes"), "yes");  // names are exact
    EXPECT_TRUE(store.deleteSetting("P2P"));
    // Deleting a name that is already gone still counts as success.
    EXPECT_TRUE(store.deleteSetting("P2P"));
    EXPECT_FALSE(store.contains("P2P"));
    EXPECT_EQ(store.readSetting("P2P", "yes"), "yes");
}

TEST(MemorySettingsStore, AFailingWriteKeepsTheOldValueAndGivesTheReason) {
    MemorySettingsStore store;
    ASSERT_TRUE(store.writeSetting("Param", "-r"));
    store.failWrites("拒绝访问。");
    const WriteResult refused = store.writeSetting("Param", "-r -v");
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.reason, "拒绝访问。");
    EXPECT_EQ(store.storedText("Param"), "-r");
    EXPECT_FALSE(store.writeSetting("Name", "x"));
    EXPECT_FALSE(store.contains("Name"));

    // Passing nothing lifts the failure, so the write refused above now succeeds.
    store.failWrites(std::nullopt);
    const WriteResult stored = store.writeSetting("Param", "-r -v");
    EXPECT_TRUE(stored);
    EXPECT_EQ(stored.reason, "");
    EXPECT_EQ(store.storedText("Param"), "-r -v");
}

}  // namespace
}  // namespace vextral
