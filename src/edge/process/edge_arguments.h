#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vextral {

// The words of a command line's arguments as the edge receives them (UTF-16): split by the
// rules of CommandLineToArgvW for every argument after the program name. Blanks (spaces, tabs)
// separate words outside double quotes; backslashes count only before a quote, where each pair
// gives one backslash and an odd one makes the quote a plain character; of quotes that follow one
// another, every third gives a quote character (so "a""b" ends the quotes after a quote).
std::vector<std::u16string> splitEdgeArguments(std::u16string_view line);

// The words joined into arguments that splitEdgeArguments splits back into the same words, each
// quoted only where it needs to be.
std::u16string joinEdgeArguments(const std::vector<std::u16string>& words);

// The extra options without their -k (the edge's key), and the key the last -k gave.
struct EdgeKeySplit {
    std::u16string options;  // as written when no -k was taken out, else rebuilt from its words
    std::u16string key;      // empty: no -k
};

// Takes every -k the edge reads (see readEdgeOptions) out of the extra options, so that the key
// can reach the edge through its environment (N2N_KEY) instead of a command line that every user
// can read. Options grouped with a -k stay ("-vk key" leaves "-v"). The edge reads what is left
// as it would have read the whole, but for the key. A "-k" the edge never reads as its key stays
// where it is: the value of another option, or one after the option that ends the edge's reading
// ("-T 1 -k key"), which given through N2N_KEY would become a key the edge does not have.
EdgeKeySplit takeEdgeKey(std::u16string_view extraOptions);

}  // namespace vextral
