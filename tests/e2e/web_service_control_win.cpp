/*
 * Steers the local web service through files in its control folder and reads back the requests
 * logged there. Replies and the offline state are set by writing or deleting files, and requests()
 * parses the log afresh on each call, one JSON document per line.
 */
#include "e2e/web_service_control_win.h"

#include <windows.h>

#include <filesystem>
#include <fstream>

#include "support/environment_setting_win.h"
#include "text/json_document.h"

namespace vextral {

WebService::WebService() : folder_(testing::environmentSetting(L"VEXTRAL_TEST_WEB_CONTROL_DIR")) {}

void WebService::reply(const std::wstring& name, const std::string& body, double delaySeconds) {
    write(name + L".body", body);
    if (delaySeconds > 0) {
        write(name + L".delay", std::to_string(delaySeconds));
    } else {
        // Without this, a delay set by an earlier reply of the same name would stay in the folder.
        DeleteFileW(path(name + L".delay").c_str());
    }
}

void WebService::setOffline(bool offline) {
    if (offline) {
        write(L"offline", "");
    } else {
        DeleteFileW(path(L"offline").c_str());
    }
}

void WebService::forgetRequests() {
    DeleteFileW(path(L"requests.jsonl").c_str());
}

std::vector<WebService::Request> WebService::requests(const std::string& forPath) const {
    std::vector<Request> found;
    std::ifstream log{std::filesystem::path(path(L"requests.jsonl"))};
    std::string line;
    while (std::getline(log, line)) {
        JsonDocument entry;
        // A line that does not parse is skipped, and the path must match as a whole, not as a
        // prefix.
        if (!entry.parse(line) || entry.getText("path") != forPath) {
            continue;
        }
        Request request{entry.getText("method"), entry.getText("path"), {}, {}, false};
        for (int i = 0; i < entry.itemCount("headers"); ++i) {
            // Builds element paths such as "headers[0]", whose [0] is the header's name and [1]
            // its value.
            const std::string item = "headers[" + std::to_string(i) + "]";
            request.headers.emplace_back(entry.getText(item + "[0]"), entry.getText(item + "[1]"));
        }
        request.hasCookie = entry.kindOf("cookie") == jsonKindString;
        request.cookie = entry.getText("cookie");
        found.push_back(request);
    }
    return found;
}

void WebService::write(const std::wstring& name, const std::string& bytes) {
    std::ofstream file(std::filesystem::path(path(name)), std::ios::binary | std::ios::trunc);
    file << bytes;
}

}  // namespace vextral
