#include "text/text_search.h"

#include <gtest/gtest.h>

#include <string>

namespace vextral {
namespace {

TEST(TextSearch, ContainsIgnoringCaseStepsOverDoubleByteCharacters) {
    struct Case {
        std::string text;
        std::string part;
        bool expected;
    };
    const Case cases[] = {
        {"TAP-Windows Adapter V9", "TAP-WINDOWS", true},
        {"tap-windows adapter v9 #2", "TAP-WINDOWS", true},
        {"Realtek PCIe GbE Family Controller", "TAP-WINDOWS", false},
        {"TAP-Win", "TAP-WINDOWS", false},  // the text ends first
        {"虚拟网卡 TAP-Windows", "tap-windows", true},
        {"网卡TAP", "网卡tap", true},  // double-byte characters match themselves
        {"网卡", "网", true},
        // 0x81 0x54 is one character whose trail byte is "T": the rest is "AP-Windows".
        {"\x81"
         "TAP-Windows",
         "TAP-WINDOWS", false},
        {"\x81"
         "ATAP-Windows",
         "TAP-WINDOWS", true},
        // "\x81\x41" ends in "A" (a trail byte), which no search for "a" may find.
        {"\x81\x41", "a", false},
        {"anything", "", true},
        {"", "x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(containsIgnoringCase(c.text, c.part), c.expected)
            << "\"" << c.text << "\" holding \"" << c.part << "\"";
    }
}

}  // namespace
}  // namespace vextral
