/*
 * Tests two checks on address texts: whether the form is accepted, and whether an address shares
 * its first three parts with one of the machine's own.
 */
#include "edge/process/address_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vextral {
namespace {

TEST(AddressChecksTest, FormAcceptsTheThreeFirstPartsAndNumbersBelow256) {
    const std::pair<const char*, bool> cases[] = {
        {"10.0.0.1", true},
        {"172.0.0.1", true},
        {"192.0.0.1", true},
        {"11.0.0.1", false},
        {"010.0.0.1", false},
        {" 10.0.0.1", false},
        {"10.255.255.255", true},
        {"10.256.0.1", false},
        {"10.0.0.5/24", true},
        {"10.x.0.1", true},
        {"10.0.0", false},
        {"10.0.0.1.2", false},
        {"", false},
        {"10.99999999999999999999.0.1", false},
    };
    for (const auto& [address, accepted] : cases) {
        EXPECT_EQ(checkAddressForm(address), accepted) << address;
    }
}

TEST(AddressChecksTest, AClashIsTheSameFirstThreePartsAsAnOwnAddress) {
    const std::vector<std::string> own = {"127.0.0.1", "192.168.1.7", "not an address"};
    EXPECT_TRUE(conflictsWithLocalAddress("192.168.1.50", own));
    EXPECT_FALSE(conflictsWithLocalAddress("192.168.2.7", own));
    EXPECT_FALSE(conflictsWithLocalAddress("192.168.1", own));
    EXPECT_FALSE(conflictsWithLocalAddress("192.168.1.50", {}));
    // Compared as texts: "010" is not "10".
    EXPECT_FALSE(conflictsWithLocalAddress("192.168.01.50", own));
}

}  // namespace
}  // namespace vextral
