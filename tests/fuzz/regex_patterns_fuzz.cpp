// Fuzzed patterns, options and replacement texts on a short subject. Input: one byte of options,
// the pattern, the replacement, then the subject. A pattern may make a search slow, but never
// longer than the engine's bound: a search that is not memoized ends within its step budget.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "regex_checks.h"
#include "text/regex_engine.h"
#include "text/regex_object.h"

namespace {

constexpr std::size_t kLongestSubject = 512;

// Finds every match as a global search does, straight on the engine, and checks the work of each
// find against its bound.
void checkWorkBound(std::u16string_view pattern, bool ignoreCase, bool multiLine,
                    std::u16string_view subject) {
    using namespace vextral::regex;
    const std::unique_ptr<Regex> regex = Regex::compile(pattern, ignoreCase, multiLine);
    if (!regex)
        return;
    Scratch scratch;
    std::vector<std::int32_t> slots;
    std::size_t at = 0;
    for (int finds = 0; at <= subject.size() && finds <= static_cast<int>(subject.size());
         ++finds) {
        const bool found = regex->find(subject, at, scratch, slots);
        if (scratch.exhausted) {
            // The budget is checked at each instruction; a repeat may scan the subject once more.
            FUZZ_CHECK(!found);
            FUZZ_CHECK(scratch.steps <= stepBudget(subject.size(), at) + 2 * (subject.size() + 2));
        }
        if (!found)
            break;
        FUZZ_CHECK(slots[0] >= static_cast<std::int32_t>(at) && slots[0] <= slots[1] &&
                   static_cast<std::size_t>(slots[1]) <= subject.size());
        at = static_cast<std::size_t>(slots[1]) + (slots[1] == slots[0] ? 1 : 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vextral;
    FuzzedDataProvider input(data, size);
    const auto options = input.ConsumeIntegral<std::uint8_t>();
    const bool caseSensitive = options & 1;
    const bool multiLine = options & 2;
    const bool global = options & 4;
    const bool quotePlaceholder = options & 8;
    const std::string pattern = input.ConsumeRandomLengthString(96);
    const std::string replacement = input.ConsumeRandomLengthString(48);
    const std::string subject = input.ConsumeBytesAsString(kLongestSubject);

    RegexObject regex;
    const bool compiled =
        regex.search(pattern, subject, caseSensitive, multiLine, global, quotePlaceholder);
    if (!quotePlaceholder)
        FUZZ_CHECK(regex.getPattern() == pattern);
    if (!compiled) {
        FUZZ_CHECK(regex.matchCount() == 0 && regex.groupCount() == 0);
        FUZZ_CHECK(regex.replaceAll(replacement).empty());
        return 0;
    }
    fuzz::checkSearchResult(regex, subject, fuzz::asGbkText(subject), global);
    regex.replaceAll(replacement);
    if (!quotePlaceholder)
        checkWorkBound(gbkToUtf16(pattern), !caseSensitive, multiLine, gbkToUtf16(subject));
    return 0;
}
