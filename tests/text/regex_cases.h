#pragma once

// One table of searches shared by the unit tests of RegexObject and by the comparison with the
// system's own "VBScript.RegExp" (Windows tree, under Wine).

#include <optional>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "text/regex_object.h"

namespace vextral::testing {

// How Wine's "VBScript.RegExp" stands to the expected result of a row.
enum class WineNote {
    Same,     // Wine gives the expected result
    Differs,  // Wine deviates from Windows' engine here; the expected value is checked instead
    Hangs,    // Wine's Execute never returns here: the row is not sent to Wine
};

struct RegexCase {
    std::string name;
    std::string pattern;
    std::string subject;
    bool caseSensitive = false;
    bool multiLine = true;
    bool global = true;
    std::string replacement;
    // In the form of describeMatches(); nothing when only the comparison with Wine checks the row
    // (long realistic subjects, covered by the launcher tests in detail).
    std::optional<std::string> expectedMatches;
    std::optional<std::string> expectedReplaced;
    WineNote wine = WineNote::Same;
    std::string wineNote;  // what Wine does instead
};

// "invalid" for a failed search, else "<count>" followed by one "[whole|group1|...@start]" per
// match, start in bytes of the subject.
std::string describeMatches(const RegexObject& regex, bool searched);

const std::vector<RegexCase>& regexCases();

}  // namespace vextral::testing
