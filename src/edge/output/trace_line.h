#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vextral {

// The edge writes its lines as "17/Dec/2026 09:26:14 [edge.c:1234] text"; the run log shows them
// date first: "[2026-12-17 09:26:14] text".
//
// The rewrite is that of the regular expression
//   (.+?)/(.+?)/([0-9]{4})(.+?) \[(.+?):(.+?)]
// searched globally and replaced by "[$3-MM-$1$4]", MM being the number of the first match's
// month name (see monthNumber). Returns nothing for a line the expression does not match.
std::optional<std::string> traceLineInLogForm(std::string_view line);

// The same rewrite, through the regular-expression object. traceLineInLogForm finds the matches
// of plain ASCII lines directly and leaves every other line to this, as well as a line whose
// month holds a "$" (which the replacement text would read as a reference).
std::optional<std::string> traceLineInLogFormByRegex(std::string_view line);

// "Jan" … "Dec" (exactly so) as "01" … "12"; any other name followed by "a".
std::string monthNumber(std::string_view name);

}  // namespace vextral
