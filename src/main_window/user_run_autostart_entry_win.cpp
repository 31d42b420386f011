/*
 * Reads, writes and deletes one text value under HKEY_CURRENT_USER. The methods share only the key
 * and value names and keep no state between calls.
 */
#include "main_window/user_run_autostart_entry.h"

#include <windows.h>

#include <vector>

namespace vextral {

namespace {

constexpr const wchar_t* kUserRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kUserRunValue = L"Vextral";

}  // namespace

std::optional<std::wstring> UserRunAutostartEntry::readEntry() const {
    DWORD bytes = 0;
    // With no buffer given, this call only checks the type and gets the size in bytes, terminating
    // zero included.
    if (RegGetValueW(HKEY_CURRENT_USER, kUserRunKey, kUserRunValue, RRF_RT_REG_SZ, nullptr, nullptr,
                     &bytes) != ERROR_SUCCESS) {
        DWORD type = 0;
        // A value that is there but is no text is an entry all the same.
        if (RegGetValueW(HKEY_CURRENT_USER, kUserRunKey, kUserRunValue, RRF_RT_ANY, &type, nullptr,
                         nullptr) == ERROR_SUCCESS) {
            return std::wstring();
        }
        return std::nullopt;
    }
    // Five characters give 12 bytes, so 7 elements: the spare one stays zero.
    std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1);
    if (RegGetValueW(HKEY_CURRENT_USER, kUserRunKey, kUserRunValue, RRF_RT_REG_SZ, nullptr,
                     text.data(), &bytes) != ERROR_SUCCESS) {
        // The value was found above, so a failed read, as when it has grown since, still counts as
        // an entry.
        return std::wstring();
    }
    return std::wstring(text.data());
}

bool UserRunAutostartEntry::writeEntry(std::wstring_view text) {
    // The copy supplies the terminating zero that a view may lack.
    const std::wstring value(text);
    return RegSetKeyValueW(HKEY_CURRENT_USER, kUserRunKey, kUserRunValue, REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
}

bool UserRunAutostartEntry::deleteEntry() {
    const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kUserRunKey, kUserRunValue);
    // An entry already absent counts as deleted.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace vextral
