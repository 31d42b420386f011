/*
 * Checks the alphabet built from the class bits, then the text drawn from it by randomText and
 * secretText: its length, its characters, and that repeated calls differ.
 */
#include "core/random_text.h"

#include <gtest/gtest.h>

#include <set>

namespace vextral {
namespace {

TEST(RandomTextAlphabet, AppendsTheChosenClassesInOrder) {
    const std::string digits = "0123456789";
    const std::string lower = "abcdefghijklmnopqrstuvwxyz";
    const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string punctuation = " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
    ASSERT_EQ(punctuation.size(), 33u);
    // Bits 1, 2, 4 and 8 add digits, lower case, upper case and punctuation, in that order
    // whatever the mix: 6 is 2 + 4, so lower then upper. No bits at all falls back to digits.
    const struct {
        unsigned classes;
        std::string alphabet;
    } cases[] = {
        {0, digits},      {1, digits},
        {2, lower},       {3, digits + lower},
        {4, upper},       {6, lower + upper},
        {8, punctuation}, {15, digits + lower + upper + punctuation},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(randomTextAlphabet(c.classes), c.alphabet) << c.classes;
    }
}

TEST(RandomText, HasTheLengthAndDrawsOnlyFromTheAlphabet) {
    for (const auto draw : {randomText, secretText}) {
        for (const int length : {0, 1, 8, 200}) {
            const std::string text = draw(length, kRandomDigits | kRandomLowerCase);
            ASSERT_EQ(text.size(), static_cast<std::size_t>(length));
            for (const char c : text) {
                EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) << text;
            }
        }
        // A negative length gives empty text, the same as 0.
        EXPECT_EQ(draw(-3, kRandomDigits), "");
    }
    // With 36 characters and 24 places, two equal results by chance are out of the question in
    // practice.
    EXPECT_NE(secretText(24, kRandomDigits | kRandomUpperCase),
              secretText(24, kRandomDigits | kRandomUpperCase));
}

TEST(RandomText, CallsInQuickSuccessionDifferAndCoverTheAlphabet) {
    const std::string first = randomText(8, kRandomDigits | kRandomLowerCase);
    const std::string second = randomText(8, kRandomDigits | kRandomLowerCase);
    // Eight places from 36 characters give about 2.8 million million texts, so an equal pair
    // points to a generator that restarts with the same state on each call.
    EXPECT_NE(first, second);

    std::set<char> seen;
    for (int i = 0; i < 200; ++i) {
        for (const char c : randomText(8, kRandomDigits | kRandomLowerCase)) {
            seen.insert(c);
        }
    }
    EXPECT_EQ(seen.size(), 36u);  // 1600 draws miss one of 36 characters with p < 1e-17
}

}  // namespace
}  // namespace vextral
