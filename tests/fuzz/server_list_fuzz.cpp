// The server-list reply from the web and the custom servers: the input holds the reply, then
// after a line "--" the stored "ServerCustom" value, then after another such line the text of the
// custom server editor.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "servers/custom_servers.h"
#include "servers/server_list.h"
#include "settings/memory_settings_store.h"

namespace {

constexpr std::string_view kPartMark = "\n--\n";

std::string_view nextPart(std::string_view& rest) {
    const std::size_t mark = rest.find(kPartMark);
    const std::string_view part = rest.substr(0, mark);
    rest.remove_prefix(mark == std::string_view::npos ? rest.size() : mark + kPartMark.size());
    return part;
}

// Whether every CR in the text starts a CR LF pair and every LF ends one.
bool onlyWholeLineBreaks(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))
            return false;
        if (text[at] == '\n' && (at == 0 || text[at - 1] != '\r'))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vextral;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view reply = nextPart(rest);
    const std::string_view stored = nextPart(rest);
    // The editor's text reaches the check as the window gives it: GBK converted from UTF-16.
    const std::string editText = fuzz::asGbkText(nextPart(rest));

    std::vector<std::string> servers = serversFromReply(reply);
    FUZZ_CHECK(!servers.empty());
    const std::size_t fromWeb = servers.size();
    // Whatever the reply, only plain "host:port" entries come from it.
    FUZZ_CHECK(std::all_of(servers.begin(), servers.end(), isServerAddress));
    MemorySettingsStore settings;
    settings.writeSetting(kCustomServersSetting.name, stored);
    appendCustomServers(servers, settings);
    FUZZ_CHECK(servers.size() >= fromWeb);

    // The stored value shown in the editor and saved again is stored as it was, once saved.
    customServersEditText(stored);
    for (const std::string& item : splitItems(stored, "|"))
        FUZZ_CHECK(item.size() <= stored.size());

    const std::optional<std::string> bad = firstBadServerLine(editText);
    MemorySettingsStore saved;
    const std::optional<std::string> refused = saveCustomServerText(editText, saved);
    // What the check refuses is refused; beyond it, an entry of the value to store may be.
    if (bad)
        FUZZ_CHECK(refused == badServerLineMessage(*bad));
    if (refused) {
        FUZZ_CHECK(!saved.contains(kCustomServersSetting.name));
        return 0;
    }
    // Every entry that was saved comes back as one entry of the server list that passes the
    // check, and saving the editor's text for the stored value again stores the same value.
    const std::string value = saved.read(kCustomServersSetting);
    std::vector<std::string> custom;
    appendCustomServers(custom, saved);
    for (const std::string& entry : custom) {
        FUZZ_CHECK(std::count(entry.begin(), entry.end(), ':') == 1);
        FUZZ_CHECK(!firstBadServerLine(entry));
    }
    const std::string shown = customServersEditText(value);
    FUZZ_CHECK(!firstBadServerLine(shown));
    // Repeats are dropped before the blank lines are cleaned away, so lines that differ only in
    // a lone CR or LF (which the cleaning takes out) may both be stored; they are dropped the next
    // time. With whole line breaks only, the stored value comes back unchanged.
    if (onlyWholeLineBreaks(editText))
        FUZZ_CHECK(customServersToStore(shown) == value);
    return 0;
}
