/*
 * Builds random strings from a chosen set of character classes. Both generators take their
 * characters from randomTextAlphabet and pick each one evenly by index. They differ in the source:
 * randomText seeds a Mersenne Twister once per call from mixed values, while secretText asks the
 * system's entropy source for each character.
 */
#include "core/random_text.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>

namespace vextral {
namespace {

constexpr const char* kDigits = "0123456789";
constexpr const char* kLowerCase = "abcdefghijklmnopqrstuvwxyz";
constexpr const char* kUpperCase = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string punctuation() {
    std::string characters;
    // Runs over printable ASCII, 32 to 126: 95 characters less 62 letters and digits leave 33, the
    // space among them.
    for (char c = ' '; c <= '~'; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit) {
            characters += c;
        }
    }
    return characters;
}

// A fresh seed for every call: the clock, the system's entropy source and a per-process counter,
// so that two calls within one clock tick still differ.
std::seed_seq::result_type callCounter() {
    static std::atomic<std::seed_seq::result_type> counter{0};
    // Relaxed order is enough, since callers need only distinct numbers and no other data depends
    // on the counter.
    return counter.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

std::string randomTextAlphabet(unsigned classes) {
    std::string alphabet;
    if (classes & kRandomDigits)
        alphabet += kDigits;
    if (classes & kRandomLowerCase)
        alphabet += kLowerCase;
    if (classes & kRandomUpperCase)
        alphabet += kUpperCase;
    if (classes & kRandomPunctuation)
        alphabet += punctuation();
    // Falls back to digits, so the alphabet is never empty; otherwise alphabet.size() - 1 would
    // wrap around in both generators.
    if (alphabet.empty())
        alphabet = kDigits;
    return alphabet;
}

std::string randomText(int length, unsigned classes) {
    const std::string alphabet = randomTextAlphabet(classes);
    if (length <= 0) {
        return std::string();
    }
    const auto ticks =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::random_device entropy;
    // seed_seq keeps 32 bits of each value, so the 64-bit tick count goes in as two halves.
    std::seed_seq seed{static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32),
                       entropy(), entropy(), callCounter()};
    std::mt19937 generator(seed);
    // Both bounds are inclusive: for the ten digits the index runs from 0 to 9.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string text(static_cast<std::size_t>(length), '\0');
    for (char& c : text) {
        c = alphabet[pick(generator)];
    }
    return text;
}

std::string secretText(int length, unsigned classes) {
    const std::string alphabet = randomTextAlphabet(classes);
    // A negative length is raised to 0 before the cast, which would otherwise make it a huge size;
    // the result is then empty.
    std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
    // Every character straight from the system's entropy source: nothing to guess from the time.
    std::random_device entropy;
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (char& c : text) {
        c = alphabet[pick(entropy)];
    }
    return text;
}

}  // namespace vextral
