// The version service's reply (UTF-8 JSON from the network) through to what the launcher would
// show and open: only an http or https address may ever reach the shell.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "update/version_check.h"
#include "window_kit/web_page.h"

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vextral;
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    const std::optional<PublishedVersion> published = publishedVersionFromReply(reply);
    for (const VersionCheckMode mode : {VersionCheckMode::Silent, VersionCheckMode::Asked}) {
        const VersionCheckResult result = judgePublishedVersion(published, mode);
        FUZZ_CHECK(result.question.empty() || result.notice.empty());
        FUZZ_CHECK(result.question.empty() == result.url.empty());
        if (!result.url.empty()) {
            FUZZ_CHECK(published && result.url == published->url);
            FUZZ_CHECK(startsWithNoCase(result.url, "http://") ||
                       startsWithNoCase(result.url, "https://"));
            FUZZ_CHECK(result.url.find_first_of(std::string_view(" \t\r\n\0", 5)) ==
                       std::string::npos);
            FUZZ_CHECK(isNewerThanLocalVersion(published->version));
        }
        if (mode == VersionCheckMode::Silent)
            FUZZ_CHECK(result.notice.empty());
    }
    // The reply's texts are also taken as they are: any text may be a version, an address or
    // release notes.
    versionNumber(reply);
    isWebPageUrl(reply);
    const std::string notes = releaseNotes(reply);
    FUZZ_CHECK(notes.empty() == (reply.find("|||") == std::string_view::npos));
    return 0;
}
