/*
 * Lets a test set what the local web service answers and see what it was asked, with files in one
 * folder as the only channel. The folder comes from the environment once, at construction, and
 * available() tells whether there is one; the other calls rely on it. A test sets its replies and
 * clears the log before it starts the launcher, then polls requests().
 */
#pragma once

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "text/json_document.h"

namespace vextral {

// The control folder of the local web service (see tests/support/maker_web_service.py), named by
// VEXTRAL_TEST_WEB_CONTROL_DIR when run_e2e_tests.sh --web-service runs the test.
class WebService {
  public:
    WebService() : folder_(environment(L"VEXTRAL_TEST_WEB_CONTROL_DIR")) {}
    bool available() const { return !folder_.empty(); }

    void reply(const std::wstring& name, const std::string& body, double delaySeconds = 0) {
        write(name + L".body", body);
        if (delaySeconds > 0) {
            // The delay is written as decimal text, so 8 becomes "8.000000".
            write(name + L".delay", std::to_string(delaySeconds));
        } else {
            DeleteFileW(path(name + L".delay").c_str());
        }
    }
    void setOffline(bool offline) {
        if (offline) {
            // The file's presence is the switch; it has no content.
            write(L"offline", "");
        } else {
            DeleteFileW(path(L"offline").c_str());
        }
    }
    void forgetRequests() { DeleteFileW(path(L"requests.jsonl").c_str()); }

    // Filled by position in requests(), so the order of these members matters.
    struct Request {
        std::string method;
        std::string path;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string cookie;  // empty: none sent
        bool hasCookie = false;
    };
    // Returns the matching requests in log order; a log that does not exist yet gives an empty
    // list.
    std::vector<Request> requests(const std::string& forPath) const {
        std::vector<Request> found;
        std::ifstream log{std::filesystem::path(path(L"requests.jsonl"))};
        std::string line;
        while (std::getline(log, line)) {
            JsonDocument entry;
            if (!entry.parse(line) || entry.getText("path") != forPath) {
                continue;
            }
            Request request{entry.getText("method"), entry.getText("path"), {}, {}, false};
            for (int i = 0; i < entry.itemCount("headers"); ++i) {
                const std::string item = "headers[" + std::to_string(i) + "]";
                request.headers.emplace_back(entry.getText(item + "[0]"),
                                             entry.getText(item + "[1]"));
            }
            // Tells a cookie sent with empty text from no cookie at all, which the text alone
            // cannot.
            request.hasCookie = entry.kindOf("cookie") == jsonKindString;
            request.cookie = entry.getText("cookie");
            found.push_back(request);
        }
        return found;
    }

    static std::wstring environment(const wchar_t* name) {
        wchar_t value[MAX_PATH] = {};
        const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
        // On success the length excludes the terminator; when the buffer is too small it is the
        // size needed. A value of 300 characters gives 301 and so counts as unset, like an empty
        // one.
        return length > 0 && length < MAX_PATH ? std::wstring(value) : std::wstring();
    }

  private:
    std::wstring path(const std::wstring& name) const { return folder_ + L"\\" + name; }
    void write(const std::wstring& name, const std::string& bytes) {
        // Binary mode keeps line ends as given, and truncating drops a longer earlier body.
        std::ofstream file(std::filesystem::path(path(name)), std::ios::binary | std::ios::trunc);
        file << bytes;
    }
    std::wstring folder_;
};

}  // namespace vextral
