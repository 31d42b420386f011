#include "edge/process/masked_key.h"

#include <optional>
#include <vector>

#include "edge/process/edge_arguments.h"
#include "edge/process/edge_option_reader.h"
#include "text/gbk.h"

namespace vextral {
namespace {

// The options' words with the argument of every -k the edge reads replaced: by `replace` of that
// argument, or left as it is when `replace` gives nothing. Nothing when no argument was replaced.
template <typename Replace>
std::optional<std::u16string> replaceKeys(std::u16string_view options, Replace replace) {
    std::vector<std::u16string> words = splitEdgeArguments(options);
    bool replaced = false;
    for (const EdgeOption& option : readEdgeOptions(words)) {
        if (option.name != u"k" || !option.argument) {
            continue;
        }
        const std::optional<std::u16string> key = replace(*option.argument);
        if (!key) {
            continue;
        }
        if (option.wordCount == 2) {
            words[option.firstWord + 1] = *key;
        } else {
            // Attached to its letter ("-k908172", "-vk908172").
            std::u16string& group = words[option.firstWord];
            group = group.substr(0, group.find(u'k', 1) + 1) + *key;
        }
        replaced = true;
    }
    if (!replaced) {
        return std::nullopt;
    }
    return joinEdgeArguments(words);
}

}  // namespace

std::string maskEdgeKey(std::string_view options) {
    const std::u16string mask = gbkToUtf16(kEdgeKeyMask);
    const std::optional<std::u16string> masked =
        replaceKeys(gbkToUtf16(options), [&](const std::u16string&) { return mask; });
    return masked ? utf16ToGbk(*masked) : std::string(options);
}

std::string unmaskEdgeKey(std::string_view typed, std::string_view stored) {
    if (typed == maskEdgeKey(stored)) {
        return std::string(stored);
    }
    const std::u16string storedKey = takeEdgeKey(gbkToUtf16(stored)).key;
    const std::u16string mask = gbkToUtf16(kEdgeKeyMask);
    const std::optional<std::u16string> unmasked = replaceKeys(
        gbkToUtf16(typed), [&](const std::u16string& key) -> std::optional<std::u16string> {
            if (key == mask && !storedKey.empty()) {
                return storedKey;
            }
            return std::nullopt;
        });
    return unmasked ? utf16ToGbk(*unmasked) : std::string(typed);
}

}  // namespace vextral
