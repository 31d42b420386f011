#include "edge/edge_arguments.h"

#include "edge/edge_command_line.h"

namespace vextral {
namespace {

// n2n 3.0's short options on Windows: "k:a:c:Eu:g:m:M:s:d:l:p:fvhrt:i:I:J:P:S::DL:z::A::Hn:R:e:"
// with "x:".
constexpr std::u16string_view kWithArgument = u"kacugmMsdlptiIJPLnRex";
constexpr std::u16string_view kWithAttachedArgument = u"SzA";

struct LongOption {
    std::u16string_view name;
    bool takesArgument;
};
constexpr LongOption kLongOptions[] = {
    {u"community", true}, {u"supernode-list", true}, {u"tap-device", true},
    {u"euid", true},      {u"egid", true},           {u"verbose", false},
    {u"help", false},     {u"select-rtt", false},    {u"management-password", true},
};

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// A long option: "--name", "--name=value" or "--name value". False when it lacks its argument.
bool readLongOption(const std::vector<std::u16string>& words, std::size_t& index,
                    std::vector<EdgeOption>& options) {
    const std::u16string_view word = std::u16string_view(words[index]).substr(2);
    const std::size_t equals = word.find(u'=');
    EdgeOption option{std::u16string(word.substr(0, equals)), std::nullopt, index, 1};
    bool takesArgument = false;
    for (const LongOption& known : kLongOptions) {
        takesArgument = takesArgument || (known.name == option.name && known.takesArgument);
    }
    if (equals != std::u16string_view::npos) {
        option.value = std::u16string(word.substr(equals + 1));
    } else if (takesArgument) {
        if (index + 1 >= words.size()) {
            return false;
        }
        option.value = words[++index];
        option.wordCount = 2;
    }
    options.push_back(std::move(option));
    return true;
}

// A group of short options: "-rv", "-t5650", "-vt 5650". False when one lacks its argument.
bool readShortOptions(const std::vector<std::u16string>& words, std::size_t& index,
                      std::vector<EdgeOption>& options) {
    const std::u16string_view word = words[index];
    const std::size_t first = index;
    for (std::size_t at = 1; at < word.size(); ++at) {
        EdgeOption option{std::u16string(1, word[at]), std::nullopt, first, 1};
        const std::u16string_view rest = word.substr(at + 1);
        if (kWithArgument.find(word[at]) != std::u16string_view::npos) {
            if (!rest.empty()) {
                option.value = std::u16string(rest);
            } else if (index + 1 < words.size()) {
                option.value = words[++index];
                option.wordCount = 2;
            } else {
                return false;
            }
            options.push_back(std::move(option));
            return true;
        }
        if (kWithAttachedArgument.find(word[at]) != std::u16string_view::npos) {
            if (!rest.empty()) {
                option.value = std::u16string(rest);
            }
            options.push_back(std::move(option));
            return true;
        }
        options.push_back(std::move(option));
    }
    return true;
}

std::u16string joinArguments(const std::vector<std::u16string>& words) {
    std::u16string line;
    for (const std::u16string& word : words) {
        if (!line.empty()) {
            line += u' ';
        }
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
                if (backslashes == 0) {
                    word += line[at++];
                }
            }
        }
        words.push_back(std::move(word));
    }
}

std::vector<EdgeOption> readEdgeOptions(const std::vector<std::u16string>& words) {
    std::vector<EdgeOption> options;
    for (std::size_t index = 0; index < words.size(); ++index) {
        const std::u16string_view word = words[index];
        if (word == u"--" || word.size() < 2 || word[0] != u'-') {
            break;
        }
        const bool read = word[1] == u'-' ? readLongOption(words, index, options)
                                          : readShortOptions(words, index, options);
        if (!read) {
            break;
        }
    }
    return options;
}

EdgeKeySplit takeEdgeKey(std::u16string_view extraOptions) {
    const std::vector<std::u16string> words = splitEdgeArguments(extraOptions);
    const std::vector<EdgeOption> options = readEdgeOptions(words);
    EdgeKeySplit split;
    std::vector<std::u16string> kept;
    std::size_t next = 0;  // the first word not yet copied or taken
    for (const EdgeOption& option : options) {
        if (option.name != u"k" || !option.value) {
            continue;
        }
        split.key = *option.value;
        kept.insert(kept.end(), words.begin() + next, words.begin() + option.firstWord);
        // The letters grouped before the k stay as a group of their own.
        const std::u16string& group = words[option.firstWord];
        const std::size_t letterAt = group.find(u'k', 1);
        if (letterAt > 1) {
            kept.push_back(group.substr(0, letterAt));
        }
        next = option.firstWord + option.wordCount;
    }
    if (split.key.empty() && next == 0) {
        split.options = std::u16string(extraOptions);
        return split;
    }
    kept.insert(kept.end(), words.begin() + next, words.end());
    split.options = joinArguments(kept);
    return split;
}

}  // namespace vextral
