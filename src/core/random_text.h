#pragma once

#include <string>

namespace vextral {

// Character classes of randomText, combined as bits.
enum RandomTextClass : unsigned {
    kRandomDigits = 1,       // "0123456789"
    kRandomLowerCase = 2,    // "abcdefghijklmnopqrstuvwxyz"
    kRandomUpperCase = 4,    // "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    kRandomPunctuation = 8,  // the 33 printable ASCII characters from the space to the tilde
                             // that are neither letters nor digits, in code order
};

// The alphabet of the set classes, appended in the order above; digits alone when none is set.
std::string randomTextAlphabet(unsigned classes);

// `length` characters drawn with equal weight from randomTextAlphabet(classes). Each call seeds
// its generator anew, so two calls in quick succession differ. Thread-safe.
std::string randomText(int length, unsigned classes);

// The same for a secret (a password): each character drawn from the system's entropy source.
std::string secretText(int length, unsigned classes);

}  // namespace vextral
