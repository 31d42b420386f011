#include "edge/process/masked_key.h"

#include <gtest/gtest.h>

#include <string>

namespace vextral {
namespace {

TEST(MaskedKeyTest, EveryKeyTheEdgeReadsIsMasked) {
    const struct {
        std::string options;
        std::string shown;
    } cases[] = {
        {"", ""},
        {"-r -v", "-r -v"},
        {"-k 908172 -r -v", "-k ******** -r -v"},
        {"-r -k908172", "-r -k********"},
        {"-vk 908172", "-vk ********"},
        {"-vk908172 -r", "-vk******** -r"},
        {"-k \"my secret key\" -r", "-k ******** -r"},
        {"-k first -k second", "-k ******** -k ********"},
        {"-k 密钥 -r", "-k ******** -r"},
        // Not the edge's key: the value of another option, or after the edge stopped reading.
        {"-d -k", "-d -k"},
        {"-c -k", "-c -k"},
        {"-T 1 -k 908172", "-T 1 -k 908172"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(maskEdgeKey(c.options), c.shown) << c.options;
        EXPECT_EQ(maskEdgeKey(c.options).find("908172"), c.shown.find("908172")) << c.options;
    }
}

TEST(MaskedKeyTest, WhatTheUserTypedIsSavedWithTheStoredKeyWhereTheMaskStays) {
    const struct {
        std::string stored;
        std::string typed;
        std::string saved;
    } cases[] = {
        // Unchanged: the stored text byte for byte, its own spacing and quotes too.
        {"-k  \"908172\"   -r", "-k ******** -r", "-k  \"908172\"   -r"},
        // Other options changed, the mask kept: the stored key.
        {"-k 908172 -r", "-k ******** -r -v", "-k 908172 -r -v"},
        {"-k 908172", "-v -k********", "-v -k908172"},
        {"-k \"my key\"", "-k ******** -E", "-k \"my key\" -E"},
        {"-k 密钥", "-k ******** -v", "-k 密钥 -v"},
        // Two keys stored: the edge reads the last.
        {"-k old -k new", "-k ******** -r", "-k new -r"},
        // The mask typed over: the user's key.
        {"-k 908172 -r", "-k 123456 -r", "-k 123456 -r"},
        {"-k 908172 -r", "-r", "-r"},
        // A mask typed where nothing was stored stays as typed.
        {"-r", "-k ******** -r", "-k ******** -r"},
        // A new key added to options without one.
        {"-r", "-r -k abc", "-r -k abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unmaskEdgeKey(c.typed, c.stored), c.saved) << c.stored << " | " << c.typed;
    }
}

}  // namespace
}  // namespace vextral
