// The patterns the launcher searches outside text with (the edge's output and help, web pages,
// typed names, edit texts), on fuzzed subjects, with the options the launcher uses and with the
// others; and the product functions built on them.
#include <cstdint>
#include <string>
#include <string_view>

#include "edge/process/tap_adapter.h"
#include "fuzz_check.h"
#include "http/charset_step.h"
#include "regex_checks.h"
#include "text/clean_blank_lines.h"
#include "text/launcher_patterns.h"
#include "text/regex_object.h"

namespace vextral {
namespace {

// The patterns of src/edge (trace line, assigned address, adapter GUID, plain group name),
// src/text/clean_blank_lines.cpp and src/http/charset_step.cpp.
constexpr const char* kPatterns[] = {
    testing::kTracePattern, testing::kAddressPattern,           testing::kGuidPattern, "(\\w+)",
    "(?:^\\r|\\n$)",        "<meta.+?charset=[^\\w]?([-\\w]+)",
};

struct Options {
    bool caseSensitive;
    bool multiLine;
    bool global;
};

// The launcher's own options (the defaults), global and not. Other case and line options would
// compile each pattern again: the engine keeps only the last few compiled patterns, and
// compiling is most of the time a search on a short subject takes.
constexpr Options kOptions[] = {{false, true, true}, {false, true, false}};

}  // namespace
}  // namespace vextral

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vextral;
    const std::string_view subject(reinterpret_cast<const char*>(data), size);
    const std::string gbkSubject = fuzz::asGbkText(subject);
    for (const char* pattern : kPatterns) {
        for (const Options& options : kOptions) {
            RegexObject regex;
            FUZZ_CHECK(regex.search(pattern, subject, options.caseSensitive, options.multiLine,
                                    options.global));
            fuzz::checkSearchResult(regex, subject, gbkSubject, options.global);
        }
    }

    const std::string cleaned = cleanBlankLines(subject);
    FUZZ_CHECK(cleaned.size() <= subject.size());
    const std::string charset = declaredCharset(subject);
    FUZZ_CHECK(charset.find_first_of(" \t\r\n<>\"'=") == std::string::npos);
    helpListsNoTapAdapter(subject);
    return 0;
}
