/*
 * Checks how CoreSettingsStore splits its work between a local store and a core reached through a
 * callback. Before useCore, reads come from the local store; afterwards they travel as encoded
 * messages and a reply counts only if it names the setting asked. The extra options keep coming
 * from the local store. The callbacks here play the core: they record what is asked and hand back
 * scripted replies, so both the result and the question can be checked.
 */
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
    std::vector<std::size_t> batches;
    // The lambda captures by reference, so assigning answer between calls scripts the next reply
    // without a second useCore.
    store.useCore([&](const std::vector<CoreMessage>& questions) {
        batches.push_back(questions.size());
        asked.insert(asked.end(), questions.begin(), questions.end());
        // One slot for each question; an empty optional stands for a question left unanswered.
        return std::vector<std::optional<SettingReply>>(questions.size(), answer);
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

    // For a write, false means refused and the text is the reason, which must come through
    // unchanged.
    answer = SettingReply{"P2P", false, "拒绝访问。"};
    const WriteResult refused = store.writeSetting("P2P", "no");
    EXPECT_FALSE(refused.stored);
    EXPECT_EQ(refused.reason, "拒绝访问。");
    EXPECT_EQ(decodeWriteSetting(asked.back().payload), (SettingOrder{"P2P", "no"}));
    answer.reset();
    EXPECT_EQ(store.writeSetting("P2P", "no").reason, kCoreUnreachableText);
    // A delete travels as a write of an empty value, so the last payload decodes to ServerLast
    // with "".
    answer = SettingReply{"ServerLast", true, ""};
    EXPECT_TRUE(store.deleteSetting("ServerLast"));
    EXPECT_EQ(decodeWriteSetting(asked.back().payload), (SettingOrder{"ServerLast", ""}));
    EXPECT_EQ(local.storedText("P2P"), std::nullopt) << "nothing written past the core";
}

// The form's settings at start-up: one batch of questions, one round trip; the extra options
// from the key itself, in their place among the values.
TEST(CoreSettingsStore, ReadingManyAsksTheCoreOnceAndKeepsTheirOrder) {
    MemorySettingsStore local;
    local.writeSetting("Param", "-k secret");
    CoreSettingsStore store(local);
    std::vector<std::vector<std::string>> batches;
    store.useCore([&](const std::vector<CoreMessage>& questions) {
        std::vector<std::string> names;
        std::vector<std::optional<SettingReply>> replies;
        for (const CoreMessage& question : questions) {
            const std::string name = decodeReadSetting(question.payload).value();
            names.push_back(name);
            // The group name's answer did not come in time.
            replies.push_back(name == "Name" ? std::nullopt
                                             : std::optional(SettingReply{name, true, "v" + name}));
        }
        batches.push_back(names);
        return replies;
    });
    // Param sits at index 0 but is not in the batch, so the three replies belong at indexes 1 to
    // 3. The unanswered Name still takes index 1 as empty text, or P2P and IP would slip forward.
    const Setting settings[] = {kExtraParamsSetting, kGroupNameSetting, kP2pSetting,
                                kFixedIpSetting};
    EXPECT_EQ(store.readAll(settings), (std::vector<std::string>{"-k secret", "", "vP2P", "vIP"}));
    EXPECT_EQ(batches, (std::vector<std::vector<std::string>>{{"Name", "P2P", "IP"}}));
}

}  // namespace
}  // namespace vextral
