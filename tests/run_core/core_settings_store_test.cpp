#include "run_core/core_settings_store.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/memory_settings_store.h"

namespace vextral {
namespace {

TEST(CoreSettingsStore, TheWindowsSettingsGoThroughTheCoreTheRestStaysLocal) {
    MemorySettingsStore local;
    local.writeSetting("Param", "-k secret");  // readable here only when elevated
    local.writeSetting("Name", "local name");
    CoreSettingsStore store(local);
    EXPECT_EQ(store.read(kGroupNameSetting), "local name") << "portable: the key itself";

    std::vector<CoreMessage> asked;
    std::optional<SettingReply> answer;
    store.useCore([&](const CoreMessage& question) {
        asked.push_back(question);
        return answer;
    });

    answer = SettingReply{"Name", true, "core name"};
    EXPECT_EQ(store.read(kGroupNameSetting), "core name");
    answer = SettingReply{"P2P", true, ""};
    EXPECT_EQ(store.read(kP2pSetting), "yes") << "missing in the core: the default";
    answer = SettingReply{"ServerLast", true, "not the name asked"};
    EXPECT_EQ(store.read(kP2pSetting), "yes") << "an answer to another question";
    answer.reset();
    EXPECT_EQ(store.read(kGroupNameSetting), "") << "no answer: the default";
    const std::size_t questions = asked.size();
    EXPECT_EQ(store.read(kExtraParamsSetting), "-k secret");
    EXPECT_EQ(asked.size(), questions) << "the extra options are never asked of the core";

    answer = SettingReply{"P2P", false, "拒绝访问。"};
    const WriteResult refused = store.writeSetting("P2P", "no");
    EXPECT_FALSE(refused.stored);
    EXPECT_EQ(refused.reason, "拒绝访问。");
    EXPECT_EQ(decodeWriteSetting(asked.back().payload), (SettingOrder{"P2P", "no"}));
    answer.reset();
    EXPECT_EQ(store.writeSetting("P2P", "no").reason, kCoreUnreachableText);
    answer = SettingReply{"ServerLast", true, ""};
    EXPECT_TRUE(store.deleteSetting("ServerLast"));
    EXPECT_EQ(decodeWriteSetting(asked.back().payload), (SettingOrder{"ServerLast", ""}));
    EXPECT_EQ(local.storedText("P2P"), std::nullopt) << "nothing written past the core";
}

}  // namespace
}  // namespace vextral
