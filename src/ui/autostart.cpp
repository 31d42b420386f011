#include "ui/autostart.h"

#include "ui/launcher_path.h"

namespace vextral {
namespace {

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `text` contains `word` (ASCII, lower case) ignoring ASCII case, stepping over GBK
// double-byte characters whole so that a trail byte never starts a match.
bool containsIgnoringCase(std::string_view text, std::string_view word) {
    for (std::size_t start = 0; start + word.size() <= text.size(); ++start) {
        std::size_t i = 0;
        while (i < word.size() && asciiLower(text[start + i]) == word[i]) {
            ++i;
        }
        if (i == word.size()) {
            return true;
        }
        const auto byte = static_cast<unsigned char>(text[start]);
        if (byte >= 0x81 && byte <= 0xFE) {
            ++start;
        }
    }
    return false;
}

}  // namespace

std::string autostartEntryText(std::string_view launcherPath) {
    std::string text = "\"";
    text += launcherPath;
    text += "\" auto";
    return text;
}

bool isAutoModeEntry(std::string_view entryText) {
    return containsIgnoringCase(splitLauncherPath(entryText).fileName, "auto");
}

bool readAutostartState(const AutostartEntry& entry) {
    const std::optional<std::string> text = entry.readEntry();
    return text && isAutoModeEntry(*text);
}

AutostartToggleResult toggleAutostart(AutostartEntry& entry, std::string_view currentCaption,
                                      std::string_view launcherPath) {
    const std::optional<std::string> existing = entry.readEntry();
    if (currentCaption == kAutostartCaptionOff) {
        // Switching on: make sure the entry starts this launcher in auto mode. An entry left by
        // another copy or with other arguments is rewritten, so the mark never claims an entry
        // that does not start this launcher.
        const std::string wanted = autostartEntryText(launcherPath);
        if (existing != wanted && !entry.writeEntry(wanted)) {
            return {std::string(currentCaption), std::string(kAutostartFailedNotice)};
        }
        return {std::string(kAutostartCaptionOn), std::string(kAutostartAddedNotice)};
    }
    // Switching off: an entry that starts auto mode is deleted; when that fails the mark stays.
    // An entry without "auto" is not ours to delete; with it, or with no entry, the mark clears.
    if (existing && isAutoModeEntry(*existing) && !entry.deleteEntry()) {
        return {std::string(currentCaption), std::string()};
    }
    return {std::string(kAutostartCaptionOff), std::string()};
}

}  // namespace vextral
