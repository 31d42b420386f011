/*
 * Fetches the published version and turns the reply into a question, a notice or silence.
 * checkVersion drives the path: the reply goes through publishedVersionFromReply into its fields,
 * then through judgePublishedVersion into the texts to show, and the user is asked last. The
 * result's strings carry the decision, an empty one meaning that this part is not shown.
 */
#include "update/version_check.h"

#include <cstdlib>
#include <mutex>

#include "core/app_state.h"
#include "http/http_request_client.h"
#include "main_window_port/main_window_port.h"
#include "text/clean_blank_lines.h"
#include "text/gbk.h"
#include "text/json_document.h"
#include "update/version_texts.h"
#include "window_kit/web_page.h"

namespace vextral {
namespace {

constexpr std::string_view kNotesSeparator = "|||";

}  // namespace

std::string versionCheckUrl() {
    return std::string("https://") + VEXTRAL_WEB_HOST + std::string(kVersionPath);
}

float versionNumber(std::string_view text) {
    // atof needs a closing zero, which a string_view does not promise, hence the copy.
    const std::string terminated(text);
    return static_cast<float>(std::atof(terminated.c_str()));
}

// Both sides go through the same reading and rounding, so a published "1.00" equals the local
// "1.0" and is not newer.
bool isNewerThanLocalVersion(std::string_view published) {
    return versionNumber(published) > versionNumber(kLocalVersion);
}

// Each piece gets its own line end, the last one too: "a|||b" becomes "a\r\nb\r\n" before the
// blank lines are cleaned.
std::string releaseNotes(std::string_view content) {
    if (content.find(kNotesSeparator) == std::string_view::npos) {
        return {};
    }
    std::string lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t separator = content.find(kNotesSeparator, start);
        // At the last piece separator is npos; the count is then larger than what is left, and
        // substr stops at the end of the content.
        lines.append(content.substr(start, separator - start)).append("\r\n");
        if (separator == std::string_view::npos) {
            break;
        }
        start = separator + kNotesSeparator.size();
    }
    return std::string(texts::kReleaseNotesHeading) + cleanBlankLines(lines);
}

std::optional<PublishedVersion> publishedVersionFromReply(std::string_view utf8Reply) {
    std::string text = utf8ReplyToGbk(utf8Reply);
    // Cuts the text at its first zero character, so the parser sees only what comes before it.
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    JsonDocument document;
    document.parse(text);
    if (document.itemCount() != 1) {
        return std::nullopt;
    }
    return PublishedVersion{document.getText("[0].ver"), document.getText("[0].url"),
                            document.getText("[0].content")};
}

// Each early return hands back a result with all strings empty, which checkVersion takes as
// nothing to show.
VersionCheckResult judgePublishedVersion(const std::optional<PublishedVersion>& published,
                                         VersionCheckMode mode) {
    VersionCheckResult result;
    if (!published) {
        return result;
    }
    if (isNewerThanLocalVersion(published->version)) {
        // A newer version whose page may not be opened is no answer to act on: the reply counts
        // as failed, and a failed check shows nothing.
        if (!isWebPageUrl(published->url)) {
            return result;
        }
        result.question = std::string(texts::kUpdateQuestionStart) + published->version +
                          std::string(texts::kUpdateQuestionEnd);
        const std::string notes = releaseNotes(published->content);
        if (!notes.empty()) {
            result.question += std::string(texts::kReleaseNotesSeparator) + notes;
        }
        // Set only together with a question and only after the isWebPageUrl test, so the address
        // opened on OK has passed it.
        result.url = published->url;
    } else if (mode == VersionCheckMode::Asked) {
        // Reached for an equal version and for an older one: a published "0.9" also gives this
        // notice when the user asked, and nothing in the silent mode.
        result.notice = std::string(texts::kNoUpdateStart) + published->version +
                        std::string(texts::kNoUpdateEnd);
    }
    return result;
}

void checkVersion(AppState& app, const VersionCheckServices& services, VersionCheckMode mode) {
    VersionCheckResult result;
    {
        // One lock spans the request and the judging; the inner block ends before the first dialog
        // so that the lock is free by then.
        std::lock_guard job(app.jobLock);
        HttpRequestCall call;
        call.url = versionCheckUrl();
        call.timeoutSeconds = kVersionTimeoutSeconds;
        result = judgePublishedVersion(publishedVersionFromReply(services.web.fetch(call)), mode);
    }
    // Nothing is shown while jobLock is held: the user may take their time to answer.
    if (!result.question.empty()) {
        // Any answer but OK ends the check without opening the page.
        if (services.askToUpdate(result.question)) {
            services.openWebPage(result.url);
        }
    } else if (!result.notice.empty()) {
        services.window.showNotice(result.notice);
    }
}

}  // namespace vextral
