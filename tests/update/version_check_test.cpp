/*
 * Tests the version check from its parts up to the whole run: reading the number, the release
 * notes and the reply, then judging whether a published version leads to a question, a notice or
 * nothing. The last tests run checkVersion with a fake web service, a fake window and callbacks
 * that record the questions and the opened pages. They also check that jobLock is held during the
 * request and free while the question is shown.
 */
#include "update/version_check.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "http/http_request_client.h"
#include "support/fake_main_window.h"

namespace vextral {
namespace {

// Everything is compared with the local version 1.0. Neighbouring floats just above 1.0 lie about
// 0.00000012 apart, so 1.00000001 rounds back to 1.0 while 1.0000001 rounds up to the next float.
// "v2.0" does not start with a number and reads as 0.
TEST(VersionCheckTest, PublishedVersionsReadAsSinglePrecisionNumbersFromTheirStart) {
    struct Case {
        const char* published;
        bool newer;
    };
    const Case cases[] = {
        {"1.1", true},
        {"1.10", true},    // reads as 1.1
        {"1.0.5", false},  // reads as 1.0
        {"0.9", false},
        {"1.0", false},
        {"abc", false},  // no number: 0
        {"", false},
        {"  2.0beta", true},    // leading blanks skipped, the numeric prefix
                                // taken
        {"1.00000001", false},  // above 1.0 in double precision, equal in single
        {"1.0000001", true},    // the next single-precision number above 1.0
        {"v2.0", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isNewerThanLocalVersion(c.published), c.newer) << c.published;
    }
    // Versions are decimal numbers, not dotted parts: 1.10 equals 1.1 and would therefore rank
    // below 1.9.
    EXPECT_EQ(versionNumber("1.10"), 1.1f);
    EXPECT_EQ(versionNumber("1.0.5"), 1.0f);
    EXPECT_EQ(versionNumber("abc"), 0.0f);
}

// Each "|||" becomes a line break, runs of breaks shrink to one, and breaks at either end are
// dropped. "first|||" still gets the heading, because the separator is present even though only
// one line remains.
TEST(VersionCheckTest, ReleaseNotesOnlyWhenTheContentHoldsTheSeparator) {
    struct Case {
        const char* content;
        std::string notes;
    };
    const Case cases[] = {
        {"", ""},
        {"one line only", ""},
        {"first|||second", "更新内容：\r\nfirst\r\nsecond"},
        {"first|||", "更新内容：\r\nfirst"},
        {"|||first||||||second|||", "更新内容：\r\nfirst\r\nsecond"},  // blank lines collapse
    };
    for (const Case& c : cases) {
        EXPECT_EQ(releaseNotes(c.content), c.notes) << c.content;
    }
}

TEST(VersionCheckTest, TheReplyMustBeAnArrayOfExactlyOneObject) {
    const std::optional<PublishedVersion> one = publishedVersionFromReply(
        "[{\"ver\":\"1.1\",\"url\":\"https://www.example.com/d\",\"content\":\"\xE4\xB8\xAD\"}]");
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->version, "1.1");
    EXPECT_EQ(one->url, "https://www.example.com/d");
    // The reply's three bytes are UTF-8 for this character. The comparison holds only when narrow
    // literals are compiled as GBK.
    EXPECT_EQ(one->content, "中") << "UTF-8 becomes GBK";

    const std::optional<PublishedVersion> marked =
        publishedVersionFromReply("\xEF\xBB\xBF[{\"ver\":\"1.1\",\"url\":\"u\",\"content\":\"\"}]");
    ASSERT_TRUE(marked.has_value()) << "a byte-order mark before the reply";
    EXPECT_EQ(marked->version, "1.1");

    // The zero is added as a separate char, because one inside the literal would end the string
    // there and "garbage" would never reach the parser. The object also shows that url and content
    // may be absent.
    EXPECT_EQ(
        publishedVersionFromReply(std::string("[{\"ver\":\"1.1\"}]") + '\0' + "garbage")->version,
        "1.1")
        << "the text ends at a zero byte";
    EXPECT_EQ(publishedVersionFromReply("[{\"ver\":1.1}]")->version, "1.1") << "a number";

    // Covers text that is not JSON, arrays of no and of two objects, and an object outside an
    // array.
    for (const char* reply : {"", "notfound", "<html><body>404</body></html>", "[]",
                              "[{\"ver\":\"1.1\"},{\"ver\":\"1.2\"}]", "{\"ver\":\"1.1\"}"}) {
        EXPECT_FALSE(publishedVersionFromReply(reply).has_value()) << reply;
    }
}

// The mode decides only about the notice; a newer version with a web address leads to the question
// in both modes. The question shows the version as published, "1.10", not the number read from it.
TEST(VersionCheckTest, QuestionForANewerWebPageNoticeOnlyWhenAsked) {
    const PublishedVersion newer{"1.10", "https://www.example.com/d", "a|||b"};
    VersionCheckResult result = judgePublishedVersion(newer, VersionCheckMode::Silent);
    EXPECT_EQ(result.question,
              "Vextral有新本 [ 1.10 ]，是否需要更新？\r\n-------------\r\n更新内容：\r\na\r\nb");
    EXPECT_EQ(result.url, "https://www.example.com/d");
    EXPECT_EQ(result.notice, "");

    result = judgePublishedVersion(PublishedVersion{"1.1", "http://www.example.com/d", "no notes"},
                                   VersionCheckMode::Asked);
    EXPECT_EQ(result.question, "Vextral有新本 [ 1.1 ]，是否需要更新？");
    EXPECT_EQ(result.notice, "");

    struct Case {
        PublishedVersion published;
        VersionCheckMode mode;
        std::string notice;
    };
    // Versions that are not newer give a notice when asked, and it repeats the published text,
    // even "abc".
    const Case nothingToOpen[] = {
        {{"1.0.5", "https://www.example.com/d", ""}, VersionCheckMode::Silent, ""},
        {{"1.0.5", "https://www.example.com/d", ""},
         VersionCheckMode::Asked,
         "本地版本：1.0\r\n最新版本：1.0.5\r\n无需更新"},
        {{"abc", "https://www.example.com/d", ""},
         VersionCheckMode::Asked,
         "本地版本：1.0\r\n最新版本：abc\r\n无需更新"},
        // A newer version whose page may not be opened is a failed reply: nothing, also when
        // asked, and never "no update needed" beside a newer number.
        {{"2.0", "file:///C:/Windows/System32/calc.exe", ""}, VersionCheckMode::Silent, ""},
        {{"2.0", "file:///C:/Windows/System32/calc.exe", ""}, VersionCheckMode::Asked, ""},
        {{"2.0", "", ""}, VersionCheckMode::Asked, ""},
        {{"2.0", "C:\\Windows\\notepad.exe", ""}, VersionCheckMode::Asked, ""},
        {{"2.0", "\\\\host\\share\\setup.exe", ""}, VersionCheckMode::Asked, ""},
        {{"2.0", "ftp://www.example.com/d", ""}, VersionCheckMode::Asked, ""},
    };
    for (const Case& c : nothingToOpen) {
        SCOPED_TRACE(c.published.version + " " + c.published.url);
        result = judgePublishedVersion(c.published, c.mode);
        EXPECT_EQ(result.question, "");
        EXPECT_EQ(result.notice, c.notice);
    }
    EXPECT_EQ(judgePublishedVersion(std::nullopt, VersionCheckMode::Asked).notice, "")
        << "a failed request shows nothing, also when asked";
}

// The maker's web service as the check sees it: one reply, the call it was asked, and whether
// jobLock was held while it answered.
class FakeVersionService final : public HttpRequestClient {
  public:
    FakeVersionService(AppState& app, std::string reply) : app_(app), reply_(std::move(reply)) {}
    std::string fetch(HttpRequestCall& call) override {
        // Stores a copy, which the test can inspect after the request is over.
        calls.push_back(call);
        lockHeldDuringRequest = !lockFreeForOthers(app_);
        return reply_;
    }
    // Tries the lock from a second thread, because the calling thread may hold it itself, and
    // try_lock by the owner is undefined for a plain mutex and succeeds for a recursive one.
    // launch::async matters: a deferred task would run inside get() on the calling thread.
    static bool lockFreeForOthers(AppState& app) {
        return std::async(std::launch::async,
                          [&app] {
                              if (!app.jobLock.try_lock()) {
                                  return false;
                              }
                              // Released at once, so that the probe does not block the check.
                              app.jobLock.unlock();
                              return true;
                          })
            .get();
    }
    std::vector<HttpRequestCall> calls;
    bool lockHeldDuringRequest = false;

  private:
    AppState& app_;
    std::string reply_;
};

class CheckVersionTest : public testing::Test {
  protected:
    // Runs one check with a fresh web service, so exactly one request is expected per call. The
    // window's notices, questions and opened belong to the fixture and add up over several calls
    // in one test.
    void check(const std::string& reply, VersionCheckMode mode, bool answerOk) {
        FakeVersionService web(app, reply);
        VersionCheckServices services{window, web,
                                      [&](std::string_view question) {
                                          // Copies the text, since a string_view does not own it.
                                          questions.emplace_back(question);
                                          // Sampled while the question is being answered; it stays
                                          // false if no question is ever asked.
                                          lockFreeWhileAsking =
                                              FakeVersionService::lockFreeForOthers(app);
                                          return answerOk;
                                      },
                                      [&](std::string_view url) { opened.emplace_back(url); }};
        checkVersion(app, services, mode);
        ASSERT_EQ(web.calls.size(), 1u);
        // Copied out because web ends with this function.
        call = web.calls.front();
        EXPECT_TRUE(web.lockHeldDuringRequest);
    }

    AppState app;
    FakeMainWindow window;
    HttpRequestCall call;
    std::vector<std::string> questions;
    std::vector<std::string> opened;
    bool lockFreeWhileAsking = false;
};

TEST_F(CheckVersionTest, AsksAfterReleasingTheLockAndOpensThePageOnOk) {
    const std::string reply =
        R"([{"ver":"1.1","url":"https://www.example.com/download","content":"x|||y"}])";
    check(reply, VersionCheckMode::Silent, true);
    EXPECT_EQ(call.url, std::string("https://") + VEXTRAL_WEB_HOST + "/soft/version/Vextral");
    EXPECT_EQ(call.method, 0);
    EXPECT_EQ(call.timeoutSeconds, 3);
    EXPECT_FALSE(call.cookies.has_value()) << "no cookie";
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(lockFreeWhileAsking);
    EXPECT_EQ(opened, std::vector<std::string>{"https://www.example.com/download"});
    EXPECT_TRUE(window.notices.empty());
    EXPECT_EQ(app.startupJobsDone.load(), 0) << "the check is no start-up job";

    // The totals include the first run: a second question is added, but the opened pages stay at
    // one.
    check(reply, VersionCheckMode::Asked, false);
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(opened.size(), 1u) << "Cancel opens nothing";
    EXPECT_TRUE(window.notices.empty());
}

TEST_F(CheckVersionTest, TheNoticeOnlyWhenAskedAndNeverForAFailedRequest) {
    const std::string same = R"([{"ver":"1.0","url":"https://www.example.com/d","content":""}])";
    check(same, VersionCheckMode::Silent, true);
    EXPECT_TRUE(window.notices.empty());
    check(same, VersionCheckMode::Asked, true);
    EXPECT_EQ(window.notices,
              std::vector<std::string>{"本地版本：1.0\r\n最新版本：1.0\r\n无需更新"});
    // An empty reply counts as a failed request, so the one notice from the run before remains the
    // only one.
    check("", VersionCheckMode::Asked, true);
    EXPECT_EQ(window.notices.size(), 1u);
    // JSON halves the backslashes of the raw string, so the address is a network path. 9.9 is
    // newer, yet no question follows.
    check(R"([{"ver":"9.9","url":"\\\\server\\share\\setup.exe","content":""}])",
          VersionCheckMode::Silent, true);
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace vextral
