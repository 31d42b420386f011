/*
 * Turns argument words into one command line and back, and takes the edge's key out of the extra
 * options. For the key, the text is split into words, readEdgeOptions finds the options among
 * them, and the words that remain are joined again.
 */
#include "edge/process/edge_arguments.h"

#include "edge/process/edge_command_line.h"
#include "edge/process/edge_option_reader.h"

namespace vextral {
namespace {

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

}  // namespace

std::u16string joinEdgeArguments(const std::vector<std::u16string>& words) {
    std::u16string line;
    for (const std::u16string& word : words) {
        if (!line.empty()) {
            line += u' ';
        }
        line += commandLineArgument(word);
    }
    return line;
}

std::vector<std::u16string> splitEdgeArguments(std::u16string_view line) {
    std::vector<std::u16string> words;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && isBlank(line[at])) {
            ++at;
        }
        if (at >= line.size()) {
            return words;
        }
        // A word may stay empty and still count: a lone pair of quotes gives one empty word.
        std::u16string word;
        int quotes = 0;  // not 0 while inside quotes
        std::size_t backslashes = 0;
        // Blanks end a word only outside quotes, so an unclosed quote runs to the end of the line.
        while (at < line.size() && (quotes != 0 || !isBlank(line[at]))) {
            const char16_t c = line[at++];
            if (c != u'"') {
                word += c;
                backslashes = c == u'\\' ? backslashes + 1 : 0;
                continue;
            }
            // Backslashes before a quote stand halved; an odd one left over makes it a character.
            if (backslashes % 2 == 1) {
                // The backslashes are already in the word, so the surplus is cut off: of three
                // before a quote, two go, leaving one backslash and the quote.
                word.resize(word.size() - backslashes / 2 - 1);
                word += u'"';
            } else {
                word.resize(word.size() - backslashes / 2);
                ++quotes;
            }
            backslashes = 0;
            // Quotes that follow at once: every third gives a quote character.
            while (at < line.size() && line[at] == u'"') {
                // The opening quote counts too. In "a""b" the quote after a makes 2 and the next
                // makes 3, which adds a quote character and leaves the quoted state.
                if (++quotes == 3) {
                    word += u'"';
                    quotes = 0;
                }
                ++at;
            }
            if (quotes == 2) {
                quotes = 0;
            }
        }
        words.push_back(std::move(word));
    }
}

EdgeKeySplit takeEdgeKey(std::u16string_view extraOptions) {
    const std::vector<std::u16string> words = splitEdgeArguments(extraOptions);
    const std::vector<EdgeOption> options = readEdgeOptions(words);
    EdgeKeySplit split;
    std::vector<std::u16string> kept;
    std::size_t next = 0;  // the first word not yet copied or taken
    for (const EdgeOption& option : options) {
        // A k without an argument is not taken and is copied with the words around it.
        if (option.name != u"k" || !option.argument) {
            continue;
        }
        // With several keys the last one wins, yet each is removed.
        split.key = *option.argument;
        kept.insert(kept.end(), words.begin() + next, words.begin() + option.firstWord);
        // The letters grouped before the k stay as a group of their own.
        const std::u16string& group = words[option.firstWord];
        // The search skips the dash: "-dk" leaves "-d", while "-k" leaves nothing.
        const std::size_t letterAt = group.find(u'k', 1);
        if (letterAt > 1) {
            kept.push_back(group.substr(0, letterAt));
        }
        next = option.firstWord + option.wordCount;
    }
    // When no key was taken, the text goes back as typed, with its own spacing and quoting.
    if (split.key.empty() && next == 0) {
        split.options = std::u16string(extraOptions);
        return split;
    }
    kept.insert(kept.end(), words.begin() + next, words.end());
    split.options = joinEdgeArguments(kept);
    return split;
}

}  // namespace vextral
