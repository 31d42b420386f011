/*
 * Compares process names by UTF-16 unit, folding only A to Z, so the result does not depend on the
 * locale.
 */
#include "core/process_list.h"

namespace vextral {
namespace {

char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c;
}

}  // namespace

// The length check comes first, which keeps right[i] within bounds.
bool processNameEquals(std::u16string_view left, std::u16string_view right, bool caseSensitive) {
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        const bool equal =
            caseSensitive ? left[i] == right[i] : asciiLower(left[i]) == asciiLower(right[i]);
        if (!equal) {
            return false;
        }
    }
    return true;
}

}  // namespace vextral
