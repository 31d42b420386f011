#include "settings/memory_settings_store.h"

#include <gtest/gtest.h>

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
    EXPECT_TRUE(store.deleteSetting("P2P"));
    EXPECT_FALSE(store.contains("P2P"));
    EXPECT_EQ(store.readSetting("P2P", "yes"), "yes");
}

}  // namespace
}  // namespace vextral
