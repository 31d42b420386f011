#pragma once

// The patterns the launcher searches the edge's output with, for the text tests and the regex
// benchmark.

namespace vextral::testing {

// A trace line: day, month name, four-digit year, time, source file, source line.
inline constexpr char kTracePattern[] = "(.+?)/(.+?)/([0-9]{4})(.+?) \\[(.+?):(.+?)]";
// The assigned address in the "created local tap device IP" line.
inline constexpr char kAddressPattern[] =
    "Local.+?IP.+?([0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3})";
// An adapter GUID in the edge's help text.
inline constexpr char kGuidPattern[] =
    "(\\{[A-Fa-f0-9]{8}-[A-Fa-f0-9]{4}-[A-Fa-f0-9]{4}-[A-Fa-f0-9]{4}-[A-Fa-f0-9]{12}\\})";

}  // namespace vextral::testing
