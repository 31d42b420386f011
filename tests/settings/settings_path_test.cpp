#include "settings/settings_path.h"

#include <gtest/gtest.h>

namespace vextral {
namespace {

struct PathCase {
    std::string name;
    std::string key;
    std::string valueName;
};

TEST(SettingValuePath, AppendsTheNameAndSplitsAtTheLastBackslash) {
    const PathCase cases[] = {
        {"Name", "software\\Pelladon\\Vextral\\setting", "Name"},
        {"", "software\\Pelladon\\Vextral\\setting", ""},
        {"sub\\IP", "software\\Pelladon\\Vextral\\setting\\sub", "IP"},
        // "\xD5\x5C" is one GBK character whose trail byte is a backslash: it never splits.
        {"a\xD5\x5C", "software\\Pelladon\\Vextral\\setting", "a\xD5\x5C"},
    };
    for (const PathCase& c : cases) {
        const RegistryValuePath path = settingValuePath(kSettingsKey, c.name);
        EXPECT_EQ(path.key, c.key) << c.name;
        EXPECT_EQ(path.valueName, c.valueName) << c.name;
    }
}

}  // namespace
}  // namespace vextral
