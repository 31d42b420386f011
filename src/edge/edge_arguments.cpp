/*
 * Splits an option line into words and takes the -k options out of it. takeEdgeKey hands the words
 * to readEdgeOptions and uses the word positions that come back to copy what lies between the -k
 * options. joinArguments makes one line of the kept words; a line without a -k skips that
 * rebuilding.
 */
#include "edge/edge_arguments.h"

#include "edge/edge_command_line.h"
#include "edge/edge_option_reader.h"

namespace vextral {
namespace {

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

std::u16string joinArguments(const std::vector<std::u16string>& words) {
    std::u16string line;
    for (const std::u16string& word : words) {
        if (!line.empty()) {
            line += u' ';
        }
        // Splitting has dropped the quotes, so a word with a blank, pasted in bare, would come
        // apart at the next split.
        line += commandLineArgument(word);
    }
    return line;
}

}  // namespace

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
        std::u16string word;
        bool quoted = false;
        while (at < line.size() && (quoted || !isBlank(line[at]))) {
            std::size_t backslashes = 0;
            while (at < line.size() && line[at] == u'\\') {
                ++backslashes;
                ++at;
            }
            if (at < line.size() && line[at] == u'"') {
                // Three backslashes and a quote give one backslash and a plain quote; two give one
                // backslash, and the quote opens or closes.
                word.append(backslashes / 2, u'\\');
                if (backslashes % 2 == 1) {
                    word += u'"';
                } else if (quoted && at + 1 < line.size() && line[at + 1] == u'"') {
                    word += u'"';  // a doubled quote inside quotes
                    ++at;
                } else {
                    quoted = !quoted;
                }
                ++at;
            } else {
                word.append(backslashes, u'\\');
                // After backslashes the loop condition looks at the next character first, since a
                // blank there ends the word.
                if (backslashes == 0) {
                    word += line[at++];
                }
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
        if (option.name != u"k" || !option.argument) {
            continue;
        }
        split.key = *option.argument;
        kept.insert(kept.end(), words.begin() + next, words.begin() + option.firstWord);
        // The letters grouped before the k stay as a group of their own.
        const std::u16string& group = words[option.firstWord];
        // The first k is the option itself, as an earlier letter with an argument would have
        // swallowed it. In "-vk" it stands at 2, so "-v" is kept; in "-k" at 1, so nothing is.
        const std::size_t letterAt = group.find(u'k', 1);
        if (letterAt > 1) {
            kept.push_back(group.substr(0, letterAt));
        }
        next = option.firstWord + option.wordCount;
    }
    // next stays 0 only when no -k was taken: a leading -k "" gives an empty key but moves next to
    // 2.
    if (split.key.empty() && next == 0) {
        split.options = std::u16string(extraOptions);
        return split;
    }
    kept.insert(kept.end(), words.begin() + next, words.end());
    split.options = joinArguments(kept);
    return split;
}

}  // namespace vextral
