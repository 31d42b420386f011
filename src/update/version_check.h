#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vextral {

struct AppState;
class HttpRequestClient;
class MainWindowPort;

inline constexpr std::string_view kLocalVersion = "1.0";
inline constexpr std::string_view kVersionPath = "/soft/version/Vextral";
inline constexpr int kVersionTimeoutSeconds = 3;

// Whether the check runs silently (at start-up) or because the user asked (a click on 版本标签),
// which also reports that no update is needed.
enum class VersionCheckMode { Silent = 0, Asked = 1 };

// The URL of the published version on the maker's host.
std::string versionCheckUrl();

// A version text read as a number the way atof reads it (leading spaces skipped, the longest
// numeric prefix, 0 when there is none), then rounded to single precision: "1.10" reads as 1.1,
// "1.0.5" as 1.0, "abc" as 0.
float versionNumber(std::string_view text);
bool isNewerThanLocalVersion(std::string_view published);

// The release notes of the update question: empty unless the content holds "|||"; otherwise
// "更新内容：" and the pieces, one per line, without runs of blank lines.
std::string releaseNotes(std::string_view content);

struct PublishedVersion {
    std::string version;
    std::string url;
    std::string content;
};

// The published version from the service's UTF-8 reply: an array of exactly one object with
// "ver", "url" and "content"; nothing for any other reply.
std::optional<PublishedVersion> publishedVersionFromReply(std::string_view utf8Reply);

// What a check shows once its comparison is made: the update question with the page it opens, the
// no-update notice, or nothing (both empty). A newer version whose page may not be opened
// (isWebPageUrl) makes a failed reply: nothing, in either mode.
struct VersionCheckResult {
    std::string question;
    std::string url;
    std::string notice;
};
VersionCheckResult judgePublishedVersion(const std::optional<PublishedVersion>& published,
                                         VersionCheckMode mode);

struct VersionCheckServices {
    MainWindowPort& window;
    HttpRequestClient& web;
    // The update question, a box owned by the main window on the UI thread; true for OK.
    std::function<bool(std::string_view question)> askToUpdate;
    // Opens a web page for the user (ui/web_page.h).
    std::function<void(std::string_view url)> openWebPage;
};

// The version-check job, on a worker thread of its own: holds jobLock for the request and the
// comparison, and asks or reports only after releasing it.
void checkVersion(AppState& app, const VersionCheckServices& services, VersionCheckMode mode);

}  // namespace vextral
