#include "settings/machine_registry.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "text/wide_text_win.h"

namespace vextral {
namespace {

struct KeyCloser {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using UniqueKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

UniqueKey openKey(std::string_view key, REGSAM access) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, toWide(key).c_str(), 0, access | KEY_WOW64_32KEY,
                      &handle) != ERROR_SUCCESS) {
        return nullptr;
    }
    return UniqueKey(handle);
}

// The text of a REG_SZ or REG_EXPAND_SZ value's data, up to its first zero (the data need not
// be terminated).
std::wstring dataText(const std::vector<BYTE>& data, DWORD size) {
    std::wstring text(size / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    const auto zero = text.find(L'\0');
    if (zero != std::wstring::npos) {
        text.resize(zero);
    }
    return text;
}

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

}  // namespace

std::optional<std::string> readMachineText(std::string_view key, std::string_view valueName) {
    const UniqueKey handle = openKey(key, KEY_QUERY_VALUE);
    if (!handle) {
        return std::nullopt;
    }
    const std::wstring name = toWide(valueName);
    std::vector<BYTE> data(256);
    for (;;) {
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(data.size());
        const LONG status =
            RegQueryValueExW(handle.get(), name.c_str(), nullptr, &type, data.data(), &size);
        if (status == ERROR_MORE_DATA) {
            data.resize(size + sizeof(wchar_t));  // the value may grow between the two calls
            continue;
        }
        if (status != ERROR_SUCCESS) {
            return std::nullopt;
        }
        if (type == REG_SZ) {
            return fromWide(dataText(data, size));
        }
        if (type == REG_EXPAND_SZ) {
            return fromWide(expandEnvironment(dataText(data, size)));
        }
        return std::string();
    }
}

bool writeMachineText(std::string_view key, std::string_view valueName, std::string_view text) {
    HKEY created = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, toWide(key).c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &created,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const UniqueKey handle(created);
    const std::wstring data = toWide(text);
    const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(handle.get(), toWide(valueName).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(data.c_str()), bytes) == ERROR_SUCCESS;
}

bool deleteMachineValue(std::string_view key, std::string_view valueName) {
    const UniqueKey handle = openKey(key, KEY_SET_VALUE);
    if (!handle) {
        return true;  // no key, so no value
    }
    const LONG status = RegDeleteValueW(handle.get(), toWide(valueName).c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace vextral
