#include "servers/custom_servers.h"

#include <algorithm>

#include "settings/settings_store.h"
#include "text/clean_blank_lines.h"
#include "text/gbk.h"

namespace vextral {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

// The first separator from `from` on that starts a character of the GBK text: a "|" can also be
// the second byte of a double-byte character, which is no separator.
std::size_t findSeparator(std::string_view text, std::string_view separator, std::size_t from) {
    for (std::size_t at = from; at < text.size(); at += gbkCharLength(text, at)) {
        if (text.substr(at, separator.size()) == separator) {
            return at;
        }
    }
    return std::string_view::npos;
}

// Exactly one ":" and no stored separator.
bool isServerEntry(std::string_view line) {
    return std::count(line.begin(), line.end(), ':') == 1 &&
           findSeparator(line, kCustomServersSeparator, 0) == std::string_view::npos;
}

std::string joinItems(const std::vector<std::string>& items, std::string_view separator) {
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            joined += separator;
        }
        joined += items[i];
    }
    return joined;
}

}  // namespace

std::vector<std::string> splitItems(std::string_view text, std::string_view separator) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t found = findSeparator(text, separator, start);
        if (found == std::string_view::npos) {
            items.emplace_back(text.substr(start));
            break;
        }
        items.emplace_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    return items;
}

std::string customServersEditText(std::string_view stored) {
    std::string text;
    for (const std::string& server : splitItems(stored, kCustomServersSeparator)) {
        text += server;
        text += kLineBreak;
    }
    return text;
}

std::optional<std::string> firstBadServerLine(std::string_view editText) {
    for (const std::string& line : splitItems(cleanBlankLines(editText), kLineBreak)) {
        if (!isServerEntry(line)) {
            return line;
        }
    }
    return std::nullopt;
}

std::string customServersToStore(std::string_view editText) {
    std::vector<std::string> kept;
    for (std::string& item : splitItems(editText, kLineBreak)) {
        if (std::find(kept.begin(), kept.end(), item) == kept.end()) {
            kept.push_back(std::move(item));
        }
    }
    std::string stored = cleanBlankLines(joinItems(kept, kLineBreak));
    for (std::size_t at = 0; (at = stored.find(kLineBreak, at)) != std::string::npos;) {
        stored.replace(at, kLineBreak.size(), kCustomServersSeparator);
        at += kCustomServersSeparator.size();
    }
    return stored;
}

std::string badServerLineMessage(std::string_view line) {
    return "请检查服务器格式，出错行：[" + std::string(line) + "]";
}

std::optional<std::string> saveCustomServerText(std::string_view editText,
                                                SettingsStore& settings) {
    if (std::optional<std::string> bad = firstBadServerLine(editText)) {
        return badServerLineMessage(*bad);
    }
    // The check reads the lines of the whole cleaned text, the value is cleaned after the repeats
    // are dropped. A lone CR or LF (pasted text) is cleaned away by where it stands, so the two
    // can cut the lines differently: each entry to be stored is checked itself, and one without
    // its port is refused as the bad line instead of reaching the server list.
    const std::string stored = customServersToStore(editText);
    for (const std::string& entry : splitItems(stored, kCustomServersSeparator)) {
        if (!isServerEntry(entry)) {
            return badServerLineMessage(entry);
        }
    }
    if (const WriteResult written = settings.writeSetting(kCustomServersSetting.name, stored);
        !written) {
        return saveFailedMessage(written.reason);
    }
    return std::nullopt;
}

}  // namespace vextral
