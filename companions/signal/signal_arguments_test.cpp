/*
 * Checks which texts count as a process id and that a refused request carries no id to signal. The
 * first test calls the parser alone; the second goes through the whole argument check with a fixed
 * own id, so its result does not depend on the running process.
 */
#include "signal_arguments.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vextral {
namespace {

TEST(SignalArgumentsTest, TakesOnlyPlainDecimalIdsAboveZeroThatFitIn32Bits) {
    struct Case {
        std::string text;
        std::optional<std::uint32_t> id;
    };
    // 4294967296 is one past the 32-bit limit, and the long row of nines would not fit in 64 bits
    // either, so it needs the parser's early exit.
    const Case cases[] = {
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"0", std::nullopt},
        {"000", std::nullopt},
        {"12x", std::nullopt},
        {" 12", std::nullopt},
        {"12 ", std::nullopt},
        {"+12", std::nullopt},
        {"-12", std::nullopt},
        {"0x1F", std::nullopt},
        {"4294967296", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"\xef\xbc\x91\xef\xbc\x92", std::nullopt},  // full-width digits
        {"1", 1u},
        {"4242", 4242u},
        {"0042", 42u},
        {"4294967295", 4294967295u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseProcessId(c.text), c.id) << '"' << c.text << '"';
    }
}

TEST(SignalArgumentsTest, RefusesMissingExtraBadAndOwnIdsWithAOneLineReason) {
    constexpr std::uint32_t kOwnId = 1234;
    // The last entry is a well-formed id, refused only because it equals kOwnId.
    const std::vector<std::vector<std::string>> refused = {
        {}, {"12", "13"}, {"abc"}, {"0"}, {"12x"}, {" 12"}, {"4294967296"}, {"1234"},
    };
    for (const std::vector<std::string>& arguments : refused) {
        const SignalRequest request = readSignalRequest(arguments, kOwnId);
        EXPECT_EQ(request.processId, 0u) << testing::PrintToString(arguments);
        EXPECT_FALSE(request.refusal.empty()) << testing::PrintToString(arguments);
        EXPECT_EQ(request.refusal.find_first_of("\r\n"), std::string::npos);
    }
    // The opposite case shows that a valid foreign id passes with no refusal.
    const SignalRequest accepted = readSignalRequest({"4321"}, kOwnId);
    EXPECT_EQ(accepted.processId, 4321u);
    EXPECT_EQ(accepted.refusal, "");
}

}  // namespace
}  // namespace vextral
