#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vextral {

// The words of a command line's arguments as the edge receives them (UTF-16): split by the
// rules of CommandLineToArgvW for every argument after the program name. Blanks (spaces, tabs)
// separate words outside double quotes; backslashes count only before a quote, where each pair
// gives one backslash and an odd one makes the quote a plain character; inside quotes, a doubled
// quote gives a quote.
std::vector<std::u16string> splitEdgeArguments(std::u16string_view line);

// One option as the edge's option parser (n2n 3.0's getopt_long) reads it.
struct EdgeOption {
    // The short option's letter ("k"), or the long option's name ("management-password").
    std::u16string name;
    // Its argument: given for options that take one, and for the optional ones when attached.
    std::optional<std::u16string> value;
    // The words it was read from: [firstWord, firstWord + wordCount).
    std::size_t firstWord = 0;
    std::size_t wordCount = 1;
};

// The options the edge reads from `words`, in their order. Short options may be grouped ("-rv");
// an option's argument may be attached ("-t5650") or the next word; "-S", "-z" and "-A" take
// only an attached one. The first word that is no option, and "--", end the options; so does an
// option that lacks its argument. Unknown letters are read as options without argument.
std::vector<EdgeOption> readEdgeOptions(const std::vector<std::u16string>& words);

// The extra options without their -k (the edge's key), and the key the last -k gave.
struct EdgeKeySplit {
    std::u16string options;  // as written when no -k was taken out, else rebuilt from its words
    std::u16string key;      // empty: no -k
};

// Takes every -k out of the extra options, so that the key can reach the edge through its
// environment (N2N_KEY) instead of a command line that every user can read. Options grouped
// with a -k stay ("-vk key" leaves "-v"). The edge reads what is left as it would have read the
// whole, but for the key.
EdgeKeySplit takeEdgeKey(std::u16string_view extraOptions);

}  // namespace vextral
