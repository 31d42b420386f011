#include "main_window/autostart.h"

#include "main_window/launcher_path.h"

namespace vextral {
namespace {

wchar_t asciiLower(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Whether `text` contains `word` (ASCII, lower case) ignoring ASCII case; other characters
// match only themselves.
bool containsIgnoringCase(std::wstring_view text, std::wstring_view word) {
    for (std::size_t start = 0; start + word.size() <= text.size(); ++start) {
        std::size_t i = 0;
        while (i < word.size() && asciiLower(text[start + i]) == word[i]) {
            ++i;
        }
        if (i == word.size()) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::wstring autostartEntryText(std::wstring_view launcherPath) {
    std::wstring text = L"\"";
    text += launcherPath;
    text += L"\" auto";
    return text;
}

bool isAutoModeEntry(std::wstring_view entryText) {
    return containsIgnoringCase(splitLauncherPath(entryText).fileName, L"auto");
}

bool readAutostartState(const AutostartEntry& entry) {
    const std::optional<std::wstring> text = entry.readEntry();
    return text && isAutoModeEntry(*text);
}

std::wstring_view entryProgram(std::wstring_view entryText) {
    if (entryText.starts_with(L'"')) {
        entryText.remove_prefix(1);
        return entryText.substr(0, entryText.find(L'"'));
    }
    return entryText.substr(0, entryText.find(L' '));
}

std::string_view autostartRefusalNotice(ProgramPlace place) {
    switch (place) {
        case ProgramPlace::VolumeWithoutAccessLists:
            return kAutostartNoAccessListsNotice;
        case ProgramPlace::RemovableOrRemote:
            return kAutostartRemovableNotice;
        default:
            return kAutostartNotAdministratorsOnlyNotice;
    }
}

std::string dropUnsafeAutostart(AutostartEntry& entry,
                                const AdministratorsOnlyCheck& administratorsOnly) {
    const std::optional<std::wstring> text = entry.readEntry();
    if (!text || !isAutoModeEntry(*text) ||
        administratorsOnly(entryProgram(*text)).place == ProgramPlace::AdministratorsOnly ||
        !entry.deleteEntry()) {
        return {};
    }
    return std::string(kAutostartRemovedNotice);
}

AutostartToggleResult toggleAutostart(AutostartEntry& entry, std::string_view currentCaption,
                                      std::wstring_view launcherPath,
                                      const AdministratorsOnlyCheck& administratorsOnly) {
    const std::optional<std::wstring> existing = entry.readEntry();
    if (currentCaption == kAutostartCaptionOff) {
        const ProgramPlaceReading place = administratorsOnly(launcherPath);
        if (place.place != ProgramPlace::AdministratorsOnly) {
            return {std::string(currentCaption), std::string(autostartRefusalNotice(place.place))};
        }
        // Switching on: make sure the entry starts this launcher in auto mode. An entry left by
        // another copy or with other arguments is rewritten, so the mark never claims an entry
        // that does not start this launcher.
        const std::wstring wanted =
            autostartEntryText(place.finalPath.empty() ? launcherPath : place.finalPath);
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
