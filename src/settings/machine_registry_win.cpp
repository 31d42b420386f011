/*
 * Reads, writes and deletes text values below HKEY_LOCAL_MACHINE and sets a key's access list.
 * Reads open the key, query the value into a growing buffer, cut the data at its first zero and
 * expand environment references; the GBK readers then convert that wide result with fromWide.
 * Writes run the other way, the GBK form converting to wide text before the shared wide writer. No
 * state is kept between calls: each call opens its own key and lets UniqueKey close it on return.
 */
#include "settings/machine_registry.h"

#include <windows.h>

#include <sddl.h>

#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/unique_handle_win.h"
#include "settings/system_error_text_win.h"
#include "text/wide_text_win.h"

namespace vextral {
namespace {

// Opens the key in the 32-bit view; `status` tells why when it gives none.
UniqueKey openKey(std::string_view key, REGSAM access, LONG& status) {
    HKEY handle = nullptr;
    // The view flag is added here so that reads and deletes land in the same 32-bit branch as the
    // calls that create keys, which pass the flag themselves.
    status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, toWide(key).c_str(), 0, access | KEY_WOW64_32KEY,
                           &handle);
    return UniqueKey(status == ERROR_SUCCESS ? handle : nullptr);
}

// The text of a REG_SZ or REG_EXPAND_SZ value's data, up to its first zero (the data need not
// be terminated).
std::wstring dataText(const std::vector<BYTE>& data, DWORD size) {
    // `size` counts bytes, so the division drops an odd last byte: 7 bytes give 3 characters.
    std::wstring text(size / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    const auto zero = text.find(L'\0');
    if (zero != std::wstring::npos) {
        text.resize(zero);
    }
    return text;
}

// The call returns the length needed with the final zero, so the text is one shorter. With A set
// to "hello", "%A%" starts with room for 4, is told 6, and the second pass keeps 5 characters. It
// loops because the environment may change between passes; when the call fails, the text comes
// back unexpanded.
std::wstring expandEnvironment(const std::wstring& text) {
    std::wstring expanded(text.size() + 1, L'\0');
    for (;;) {
        const DWORD needed = ExpandEnvironmentStringsW(text.c_str(), expanded.data(),
                                                       static_cast<DWORD>(expanded.size()));
        if (needed == 0) {
            return text;
        }
        if (needed <= expanded.size()) {
            expanded.resize(needed - 1);
            return expanded;
        }
        expanded.assign(needed, L'\0');
    }
}

// The text of a value of an open key, as readMachineWideText describes it.
std::optional<std::wstring> queryText(HKEY key, std::string_view valueName) {
    const std::wstring name = toWide(valueName);
    std::vector<BYTE> data(256);
    for (;;) {
        DWORD type = 0;
        // In and out: the buffer's room in bytes before the call, the data's length after it, so
        // it must be set again on each pass.
        DWORD size = static_cast<DWORD>(data.size());
        const LONG status = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
        if (status == ERROR_MORE_DATA) {
            data.resize(size + sizeof(wchar_t));  // the value may grow between the two calls
            continue;
        }
        // Failures other than a short buffer, not just a missing value, end as nullopt.
        if (status != ERROR_SUCCESS) {
            return std::nullopt;
        }
        if (type == REG_SZ) {
            return dataText(data, size);
        }
        if (type == REG_EXPAND_SZ) {
            return expandEnvironment(dataText(data, size));
        }
        return std::wstring();
    }
}

}  // namespace

std::optional<std::wstring> readMachineWideText(std::string_view key, std::string_view valueName) {
    LONG openStatus = ERROR_SUCCESS;
    const UniqueKey handle = openKey(key, KEY_QUERY_VALUE, openStatus);
    if (!handle) {
        return std::nullopt;
    }
    return queryText(handle.get(), valueName);
}

std::vector<std::optional<std::string>> readMachineTexts(std::string_view key,
                                                         std::span<const std::string> valueNames) {
    // One nullopt per name from the start, so a caller may index the result by name position even
    // when the key does not open.
    std::vector<std::optional<std::string>> texts(valueNames.size());
    LONG openStatus = ERROR_SUCCESS;
    const UniqueKey handle = openKey(key, KEY_QUERY_VALUE, openStatus);
    if (!handle) {
        return texts;
    }
    for (std::size_t index = 0; index < valueNames.size(); ++index) {
        if (const std::optional<std::wstring> text = queryText(handle.get(), valueNames[index])) {
            texts[index] = fromWide(*text);
        }
    }
    return texts;
}

std::optional<std::string> readMachineText(std::string_view key, std::string_view valueName) {
    const std::optional<std::wstring> text = readMachineWideText(key, valueName);
    if (!text) {
        return std::nullopt;
    }
    return fromWide(*text);
}

WriteResult writeMachineWideText(std::string_view key, std::string_view valueName,
                                 std::wstring_view text) {
    HKEY created = nullptr;
    LONG status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, toWide(key).c_str(), 0, nullptr,
                                  REG_OPTION_NON_VOLATILE, KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr,
                                  &created, nullptr);
    // Registry calls return their error code, so `status` itself goes to the message, not
    // GetLastError.
    if (status != ERROR_SUCCESS) {
        return WriteResult::failed(systemErrorText(static_cast<DWORD>(status)));
    }
    const UniqueKey handle(created);
    // A view need not end in a zero, so the copy supplies one. The byte count includes it: "ab" is
    // stored as 6 bytes.
    const std::wstring data(text);
    const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    status = RegSetValueExW(handle.get(), toWide(valueName).c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(data.c_str()), bytes);
    if (status != ERROR_SUCCESS) {
        return WriteResult::failed(systemErrorText(static_cast<DWORD>(status)));
    }
    return {};
}

WriteResult writeMachineText(std::string_view key, std::string_view valueName,
                             std::string_view text) {
    return writeMachineWideText(key, valueName, toWide(text));
}

bool deleteMachineValue(std::string_view key, std::string_view valueName) {
    LONG status = ERROR_SUCCESS;
    const UniqueKey handle = openKey(key, KEY_SET_VALUE, status);
    if (!handle) {
        // openKey gives an empty handle for every failure; only `status` tells a missing key from
        // a refused one.
        return status == ERROR_FILE_NOT_FOUND;  // no key, so no value; anything else failed
    }
    status = RegDeleteValueW(handle.get(), toWide(valueName).c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool protectMachineKey(std::string_view key, std::wstring_view sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
            std::wstring(sddl).c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        return false;
    }
    // The conversion allocates the descriptor with LocalAlloc. It must outlive both calls below,
    // which read it through `attributes` and directly.
    const std::unique_ptr<void, decltype(&LocalFree)> owned(descriptor, &LocalFree);
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
    HKEY created = nullptr;
    // The attributes take effect only when the key is new; an existing key is just opened.
    // WRITE_DAC is what lets the handle replace the list afterwards.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, toWide(key).c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, READ_CONTROL | WRITE_DAC | KEY_WOW64_32KEY,
                        &attributes, &created, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const UniqueKey handle(created);
    // A key made before (by an older launcher, or by anyone) gets the list too.
    return RegSetKeySecurity(handle.get(), DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
}

}  // namespace vextral
