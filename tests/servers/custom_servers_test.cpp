/*
 * Checks the text side of the custom server list, without a window. Text typed one server per line
 * is checked, cleaned of blank lines and duplicates, and stored as one string with "|" between the
 * entries; the way back turns that string into lines again. A save returns nothing when it
 * succeeds and the message to show when it is refused, and a refused save must leave the old list
 * as it was. Settings live in a memory store that can be told to fail its writes.
 */
#include "servers/custom_servers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/memory_settings_store.h"

namespace vextral {
namespace {

TEST(CustomServersTest, SavingChecksEveryLineAndStoresTheEntriesOnce) {
    // `badLine` decides which outcome a row expects. `stored` is compared only when `badLine` is
    // empty, so the refused rows leave it as "".
    struct Case {
        const char* what;
        std::string editText;
        std::optional<std::string> badLine;  // nothing: the save stores `stored`
        std::string stored;
    };
    const Case cases[] = {
        {"empty text", "", std::nullopt, ""},
        {"only line breaks", "\r\n\r\n\r\n", std::nullopt, ""},
        {"one empty line before and after", "\r\na:1\r\n", std::nullopt, "a:1"},
        {"one entry with its line break", "a.example:7654\r\n", std::nullopt, "a.example:7654"},
        {"two identical lines", "a.example:7654\r\na.example:7654\r\n", std::nullopt,
         "a.example:7654"},
        {"identical lines apart", "a:1\r\nb:2\r\na:1\r\nb:2", std::nullopt, "a:1|b:2"},
        {"comparison keeps letter case", "A:1\r\na:1", std::nullopt, "A:1|a:1"},
        {"blank-line runs inside and at both ends",
         "\r\n\r\na.example:7654\r\n\r\n\r\nb.example:8000\r\n\r\n\r\nc:1\r\n\r\n", std::nullopt,
         "a.example:7654|b.example:8000|c:1"},
        {"a line of spaces", "a:1\r\n   \r\nb:2", std::string("   "), ""},
        {"a leading space stays", " a.example:7654\r\nb:2", std::nullopt, " a.example:7654|b:2"},
        {"several colons", "a:1\r\n[::1]:7654\r\nb:2", std::string("[::1]:7654"), ""},
        {"a URL with a scheme", "http://a.example:80", std::string("http://a.example:80"), ""},
        {"a line without colon", "a:1\r\nb.example\r\n", std::string("b.example"), ""},
        {"the first bad line is reported", "a\r\nb::1", std::string("a"), ""},
        {"a line the separator would split", "a:1|b", std::string("a:1|b"), ""},
        {"Chinese host text", "服务器:7654\r\n\r\n中转:8000", std::nullopt,
         "服务器:7654|中转:8000"},
        // The second byte of 亅 (GBK 81 7C) is the byte of "|".
        {"a character ending in the separator's byte", "亅.example:1", std::nullopt,
         "亅.example:1"},
        // Lone LF and CR (pasted text) are cleaned away by where they stand: once the repeated
        // line is dropped, "2" would be stored as an entry of its own, without its port.
        {"a lone line break that cuts the stored lines otherwise", "a:1\n\r\nb\r\na:1\n\r\n2",
         std::string("2"), ""},
        {"the same as a fuzz run found it", ":\n\r\n?\r\n:\n\r\n1", std::string("1"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySettingsStore settings;
        // Each row starts from a fresh store with an old list in it. That way a refused row shows
        // that nothing was written, and an empty text shows that the old list really was replaced
        // by "".
        settings.writeSetting(kCustomServersSetting.name, "old:1");
        const std::optional<std::string> refusal = saveCustomServerText(c.editText, settings);
        if (c.badLine) {
            EXPECT_EQ(refusal, badServerLineMessage(*c.badLine));
        } else {
            EXPECT_EQ(refusal, std::nullopt);
        }
        EXPECT_EQ(settings.storedText(kCustomServersSetting.name), c.badLine ? "old:1" : c.stored);
    }
}

TEST(CustomServersTest, AFailedWriteIsSaidWithTheSystemsReasonAndKeepsTheOldList) {
    MemorySettingsStore settings;
    settings.writeSetting(kCustomServersSetting.name, "old:1");
    // Stays in force for both saves below. The last one still answers with the message for the bad
    // line, not the one for the failed write, which shows which check comes first.
    settings.failWrites("拒绝访问。");
    EXPECT_EQ(saveCustomServerText("a:1\r\nb:2", settings), "保存失败：拒绝访问。");
    EXPECT_EQ(settings.storedText(kCustomServersSetting.name), "old:1");
    // A bad line is found before anything is written.
    EXPECT_EQ(saveCustomServerText("a", settings), badServerLineMessage("a"));
}

// The line goes into the message unchanged, so the brackets make a line of spaces visible and an
// empty one shows as [].
TEST(CustomServersTest, MessageShowsTheBadLineInBrackets) {
    EXPECT_EQ(badServerLineMessage("   "), "请检查服务器格式，出错行：[   ]");
    EXPECT_EQ(badServerLineMessage(""), "请检查服务器格式，出错行：[]");
}

TEST(CustomServersTest, EditTextHasOneLinePerStoredEntry) {
    // No entries give no text at all, not a lone line break. Otherwise every entry ends with a
    // line break, the last one included.
    EXPECT_EQ(customServersEditText(""), "");
    EXPECT_EQ(customServersEditText("a:1"), "a:1\r\n");
    EXPECT_EQ(customServersEditText("a:1| b:2"), "a:1\r\n b:2\r\n");
}

TEST(CustomServersTest, StoredTextAndEditTextRoundTrip) {
    // Picks entries that could be damaged on the way: a leading space, Chinese text, and a
    // character whose GBK form ends in the separator's byte. The line break after the last entry
    // must not come back as a fifth, empty entry.
    const std::string stored = " a.example:7654|b:2|服务器:9|亅:1";
    EXPECT_EQ(customServersToStore(customServersEditText(stored)), stored);
}

TEST(CustomServersTest, SplittingAtASeparator) {
    using Items = std::vector<std::string>;
    // A separator ends an item, so one at the end adds nothing: "a|" gives one item and "|" gives
    // one empty item. Empty items elsewhere are kept, as in "a||b", which gives three.
    const struct {
        std::string text;
        Items items;
    } cases[] = {
        {"", {}},      {"a", {"a"}},      {"a|b", {"a", "b"}}, {"a||b", {"a", "", "b"}},
        {"a|", {"a"}}, {"|a", {"", "a"}}, {"|", {""}},         {"亅|亅", {"亅", "亅"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitItems(c.text, "|"), c.items) << c.text;
    }
    // The same rule with a separator of two characters: the blank line in the middle stays as an
    // empty item, the final line break adds none.
    EXPECT_EQ(splitItems("a\r\n\r\nb\r\n", "\r\n"), (Items{"a", "", "b"}));
}

}  // namespace
}  // namespace vextral
