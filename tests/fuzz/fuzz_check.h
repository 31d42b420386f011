#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/gbk.h"

namespace vextral::fuzz {

// Ends the run as a finding: libFuzzer keeps the input that led here and reports it as a crash.
[[noreturn]] inline void fail(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, condition);
    std::abort();
}

// The text as the program holds it once it has passed through UTF-16: GBK throughout, a byte
// that is not GBK turned into "?" (one per byte).
inline std::string asGbkText(std::string_view bytes) {
    return utf16ToGbk(gbkToUtf16(bytes));
}

// Whether the bytes are GBK text that survives the trip through UTF-16 unchanged; only such texts
// can be compared byte for byte with what the program gives back.
inline bool isStableGbk(std::string_view bytes) {
    return asGbkText(bytes) == bytes;
}

}  // namespace vextral::fuzz

#define FUZZ_CHECK(condition)                                      \
    do {                                                           \
        if (!(condition))                                          \
            ::vextral::fuzz::fail(#condition, __FILE__, __LINE__); \
    } while (false)
