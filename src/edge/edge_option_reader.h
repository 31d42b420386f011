#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vextral {

// One option as the n2n 3.0 edge reads it: its letter ("t"), or for an option that has only a
// long name that name ("management-password"), and its argument when it has one.
struct EdgeOption {
    std::string name;
    std::optional<std::string> argument;

    bool operator==(const EdgeOption&) const = default;
};

// The options the Windows edge reads from these words of its command line, in order, as its
// getopt_long does with the edge's option table: short options may be grouped ("-rv"), an
// argument may be attached ("-t5650") or be the next word ("-t 5650"), whatever that word holds;
// a long option takes "=VALUE" or the next word and may be shortened while it stays unambiguous;
// long names that stand for a letter give that letter. The first word that is no option (one
// that does not begin with "-", or "-" alone) and "--" end the options. An unknown option, or one
// whose argument is missing, is left out, and reading goes on after it.
std::vector<EdgeOption> readEdgeOptions(const std::vector<std::string>& words);

}  // namespace vextral
