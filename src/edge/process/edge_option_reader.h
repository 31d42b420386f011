#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vextral {

// One option as the n2n 3.0 edge reads it: its letter ("t"), or for an option that has only a
// long name that name ("management-password"), and its argument when it has one.
struct EdgeOption {
    std::u16string name;
    std::optional<std::u16string> argument;
    // The words it was read from: [firstWord, firstWord + wordCount). A grouped option shares its
    // word with the others of the group.
    std::size_t firstWord = 0;
    std::size_t wordCount = 1;
};

// The options the Windows edge reads from these words of its command line, in order, as its
// getopt_long does with the edge's option table: short options may be grouped ("-rv"), an
// argument may be attached ("-t5650") or be the next word ("-t 5650"), whatever that word holds;
// "-S", "-z" and "-A" take only an attached one. A long option takes "=VALUE" or the next word
// and may be shortened while it stays unambiguous; long names that stand for a letter give that
// letter. A word that is no option (one that does not begin with "-", or "-" alone) is passed
// over and reading goes on after it; "--" ends the options. The edge stops reading at the first
// option getopt_long refuses: an unknown letter or long name, a shortened name that fits more
// than one, a value given to a long option that takes none ("--help=x"), or a value missing at
// the end. Nothing from there on is read, and nothing from there on is returned.
std::vector<EdgeOption> readEdgeOptions(const std::vector<std::u16string>& words);

}  // namespace vextral
