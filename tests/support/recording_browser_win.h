#pragma once

// The recording browser (record_opened_url) as the shell's handler of http and https addresses.

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vextral::testing {

// Registers the recorder as the handler of http and https addresses, in both registry views, with
// `record` as its record file; the previous handlers come back when this object goes.
class RecordingBrowser {
  public:
    RecordingBrowser(const std::wstring& recorder, std::wstring record)
        : record_(std::move(record)) {
        DeleteFileW(record_.c_str());
        DeleteFileW((record_ + L".opener").c_str());
        const std::wstring command = L"\"" + recorder + L"\" \"" + record_ + L"\" \"%1\"";
        for (const wchar_t* scheme : {L"http", L"https"}) {
            for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
                const std::wstring keyName =
                    std::wstring(L"Software\\Classes\\") + scheme + L"\\shell\\open\\command";
                HKEY key = nullptr;
                if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, nullptr, 0,
                                    KEY_QUERY_VALUE | KEY_SET_VALUE | view, nullptr, &key,
                                    nullptr) != ERROR_SUCCESS) {
                    continue;
                }
                wchar_t old[1024] = {};
                DWORD size = sizeof(old) - sizeof(wchar_t);
                const bool hadOld =
                    RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(old),
                                     &size) == ERROR_SUCCESS;
                saved_.push_back({keyName, view, hadOld, old});
                RegSetValueExW(key, nullptr, 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(command.c_str()),
                               static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
                RegCloseKey(key);
            }
        }
    }
    ~RecordingBrowser() {
        for (const Saved& saved : saved_) {
            HKEY key = nullptr;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, saved.keyName.c_str(), 0,
                              KEY_SET_VALUE | saved.view, &key) != ERROR_SUCCESS) {
                continue;
            }
            if (saved.hadOld) {
                RegSetValueExW(key, nullptr, 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(saved.old.c_str()),
                               static_cast<DWORD>((saved.old.size() + 1) * sizeof(wchar_t)));
            } else {
                RegDeleteValueW(key, nullptr);
            }
            RegCloseKey(key);
        }
        DeleteFileW(record_.c_str());
        DeleteFileW((record_ + L".opener").c_str());
    }
    RecordingBrowser(const RecordingBrowser&) = delete;
    RecordingBrowser& operator=(const RecordingBrowser&) = delete;

    // The addresses opened so far, one per line.
    std::string opened() const { return fileText(record_); }
    // The ids of the processes that started the browser, one per line, in the same order.
    std::string openers() const { return fileText(record_ + L".opener"); }

  private:
    struct Saved {
        std::wstring keyName;
        REGSAM view;
        bool hadOld;
        std::wstring old;
    };

    static std::string fileText(const std::wstring& path) {
        std::ifstream file{std::filesystem::path(path)};
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::wstring record_;
    std::vector<Saved> saved_;
};

}  // namespace vextral::testing
