#include "http/winhttp_request_client.h"

#include <windows.h>

#include <objbase.h>

#include <chrono>

#include <gtest/gtest.h>

#include "http/body_limit.h"
#include "http_test_services_win.h"

namespace vextral {
namespace {

using testing::EchoedRequest;
using testing::httpTestServices;
using testing::parseEcho;

std::string fetch(HttpRequestCall& call) {
    WinHttpRequestClient client;
    return client.fetch(call);
}

std::string headerOrNone(const EchoedRequest& echoed, const std::string& name) {
    auto found = echoed.headers.find(name);
    return found != echoed.headers.end() ? found->second : "<none>";
}

TEST(WinHttpRequestClient, GetWithDefaultsSendsTheDefaultHeaders) {
    const std::string url = httpTestServices().httpUrl("/echo?q=1");
    HttpRequestCall call{.url = url, .timeoutSeconds = 3};
    const EchoedRequest echoed = parseEcho(fetch(call));
    EXPECT_EQ(call.statusCode, 200);
    EXPECT_EQ(echoed.requestLine, "ORIGIN GET /echo?q=1 HTTP/1.1");
    EXPECT_EQ(headerOrNone(echoed, "Accept"), "*/*");
    EXPECT_EQ(headerOrNone(echoed, "Referer"), url);
    EXPECT_EQ(headerOrNone(echoed, "Accept-Language"), "zh-cn");
    EXPECT_EQ(headerOrNone(echoed, "User-Agent"),
              "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
    EXPECT_EQ(headerOrNone(echoed, "Cookie"), "<none>");
    EXPECT_EQ(headerOrNone(echoed, "Content-Type"), "<none>");
    EXPECT_NE(call.receivedHeaders.find("Content-Length: "), std::string::npos);
}

TEST(WinHttpRequestClient, CookieTextIsSentWithoutItsMarker) {
    struct Case {
        std::string cookies;
        bool merge;
        std::string arrived;
        std::string afterwards;
    };
    const Case cases[] = {
        {"From=Vextral", true, "From=Vextral", "From=Vextral"},
        {"Cookie: a=1", false, "a=1", " a=1"},  // the server drops the space before the value
        {"Cookie: a=1", true, "a=1", "a=1"},    // merging trims the text
    };
    for (const Case& c : cases) {
        HttpRequestCall call{.url = httpTestServices().httpUrl("/echo"),
                             .cookies = c.cookies,
                             .timeoutSeconds = 3,
                             .mergeCookies = c.merge};
        const EchoedRequest echoed = parseEcho(fetch(call));
        EXPECT_EQ(headerOrNone(echoed, "Cookie"), c.arrived) << c.cookies;
        EXPECT_EQ(call.cookies, c.afterwards) << c.cookies;
    }
}

TEST(WinHttpRequestClient, PostSendsTextOrBytesWithTheContentTypeGiven) {
    struct Case {
        std::string headers;
        std::string body;
        std::string bodyBytes;
        std::string contentType;
        std::string sent;
    };
    const Case cases[] = {
        {"", "a=1&b=2", "", "application/x-www-form-urlencoded", "a=1&b=2"},
        {"content-type: application/json", "", "{\"k\":1}", "application/json", "{\"k\":1}"},
        {"", "", std::string("x\0y", 3), "application/x-www-form-urlencoded",
         std::string("x\0y", 3)},
    };
    for (const Case& c : cases) {
        HttpRequestCall call{.url = httpTestServices().httpUrl("/echo"),
                             .method = 1,
                             .body = c.body,
                             .headers = c.headers,
                             .bodyBytes = c.bodyBytes,
                             .timeoutSeconds = 3};
        const EchoedRequest echoed = parseEcho(fetch(call));
        EXPECT_EQ(echoed.requestLine, "ORIGIN POST /echo HTTP/1.1");
        EXPECT_EQ(headerOrNone(echoed, "Content-Type"), c.contentType);
        EXPECT_EQ(echoed.body, c.sent);
    }
}

TEST(WinHttpRequestClient, ErrorStatusReturnsItsBody) {
    HttpRequestCall call{.url = httpTestServices().httpUrl("/missing"), .timeoutSeconds = 3};
    EXPECT_EQ(fetch(call), "nothing here");
    EXPECT_EQ(call.statusCode, 404);
}

TEST(WinHttpRequestClient, CookiesAreCollectedAndMergedWhenGiven) {
    HttpRequestCall given{
        .url = httpTestServices().httpUrl("/cookies"), .cookies = "a=0; c=3", .timeoutSeconds = 3};
    fetch(given);
    EXPECT_EQ(given.cookies, "a=1; b=2; c=3");
    EXPECT_EQ(given.receivedCookies, "a=1; b=2; c=3");

    HttpRequestCall notGiven{.url = httpTestServices().httpUrl("/cookies"), .timeoutSeconds = 3};
    fetch(notGiven);
    EXPECT_EQ(notGiven.cookies, std::nullopt);
    EXPECT_EQ(notGiven.receivedCookies, "a=1; b=2");
}

TEST(WinHttpRequestClient, RedirectIsFollowedUnlessSwitchedOff) {
    HttpRequestCall followed{.url = httpTestServices().httpUrl("/redirect"), .timeoutSeconds = 3};
    EXPECT_EQ(fetch(followed), "arrived");
    EXPECT_EQ(followed.statusCode, 200);

    HttpRequestCall stopped{
        .url = httpTestServices().httpUrl("/redirect"), .noRedirect = true, .timeoutSeconds = 3};
    EXPECT_EQ(fetch(stopped), "moved");
    EXPECT_EQ(stopped.statusCode, 302);
    EXPECT_NE(stopped.receivedHeaders.find("Location: /target\r\n"), std::string::npos);
}

TEST(WinHttpRequestClient, BodyBytesComeBackUnconverted) {
    HttpRequestCall zero{.url = httpTestServices().httpUrl("/zero"), .timeoutSeconds = 3};
    EXPECT_EQ(fetch(zero), std::string("abc\0def", 7));
    HttpRequestCall utf8{.url = httpTestServices().httpUrl("/utf8"), .timeoutSeconds = 3};
    EXPECT_NE(fetch(utf8).find("\xE8\xBF\x9E\xE6\x8E\xA5"), std::string::npos);
}

TEST(WinHttpRequestClient, HttpsWorksWithATrustedCertificate) {
    if (!testing::authorityTrusted)
        GTEST_SKIP() << "the system does not trust the test certificate authority";
    HttpRequestCall call{.url = httpTestServices().httpsUrl("/echo"), .timeoutSeconds = 3};
    EXPECT_EQ(parseEcho(fetch(call)).requestLine, "ORIGIN GET /echo HTTP/1.1");
    EXPECT_EQ(call.statusCode, 200);
}

TEST(WinHttpRequestClient, FailedRequestsGiveNothing) {
    const auto& services = httpTestServices();
    std::vector<std::string> urls = {
        "http://127.0.0.1:" + std::to_string(services.closed) + "/",
        "https://127.0.0.1:" + std::to_string(services.untrusted) + "/echo",
    };
    if (services.loopbackOnly)
        urls.push_back("http://vextral-test-host.invalid/");
    for (const std::string& url : urls) {
        HttpRequestCall call{.url = url, .timeoutSeconds = 3};
        EXPECT_EQ(fetch(call), "") << url;
        EXPECT_EQ(call.statusCode, 0) << url;
        EXPECT_EQ(call.receivedHeaders, "") << url;
    }
}

// The limit bounds the whole fetch, also under Wine, whose request object waits for the response
// headers without one.
TEST(WinHttpRequestClient, SilentServerEndsNearTheTimeLimit) {
    HttpRequestCall call{
        .url = "http://127.0.0.1:" + std::to_string(httpTestServices().silent) + "/",
        .timeoutSeconds = 2};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(fetch(call), "");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(call.statusCode, 0);
    EXPECT_GE(elapsed, std::chrono::milliseconds(1500));
    EXPECT_LE(elapsed, std::chrono::milliseconds(4500));
}

TEST(WinHttpRequestClient, BodyPastTheLimitFailsLikeABrokenConnection) {
    const std::string limit = std::to_string(kResponseBodyLimit);
    const std::string pastLimit = std::to_string(kResponseBodyLimit + 1);
    struct Case {
        std::string path;
        bool fits;
    };
    const Case cases[] = {
        {"/large?bytes=" + limit, true},
        {"/large?bytes=" + pastLimit, false},
        {"/large?bytes=" + pastLimit + "&chunked=1", false},  // no Content-Length to go by
    };
    // Sizes only: a failure message with megabytes of body would bury the report.
    for (const Case& c : cases) {
        HttpRequestCall call{.url = httpTestServices().httpUrl(c.path), .timeoutSeconds = 10};
        const std::size_t bodySize = fetch(call).size();
        if (c.fits) {
            EXPECT_EQ(call.statusCode, 200) << c.path;
            EXPECT_EQ(bodySize, kResponseBodyLimit) << c.path;
        } else {
            EXPECT_EQ(bodySize, 0u) << c.path;
            EXPECT_EQ(call.statusCode, 0) << c.path;
            EXPECT_EQ(call.receivedHeaders.size(), 0u) << c.path;
        }
    }
}

// A body whose headers announce more than the limit is refused before it arrives: the fetch
// does not wait for the rest of it (the service sends 16 bytes, then nothing).
TEST(WinHttpRequestClient, BodyAnnouncedPastTheLimitFailsBeforeItArrives) {
    HttpRequestCall call{.url = httpTestServices().httpUrl("/announced?bytes=" +
                                                           std::to_string(kResponseBodyLimit + 1)),
                         .cookies = "a=1",
                         .timeoutSeconds = 30};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(fetch(call), "");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(call.statusCode, 0);
    EXPECT_EQ(call.receivedHeaders, "");
    EXPECT_EQ(call.receivedCookies, "a=1");
    EXPECT_LT(elapsed, std::chrono::seconds(15));  // far from the 30-second receive limit
}

TEST(WinHttpRequestClient, ResponseThatTakesTooLongFails) {
    // The trickling service sends its 200-byte body one byte every quarter second (50 seconds in
    // all, no wait near the one-second receive limit); the silent one never answers, which the
    // object's own limits do not catch on Wine. A client without a deadline would return the
    // trickled body, or wait forever for the silent one.
    //
    // The order matters under Wine (8.0): an aborted request there still completes the read it
    // had pending once the next byte (or its receive limit) comes, into the released object, and
    // a request object made at that moment can fail at once. Seen after the trickled case, not
    // after the silent one, whose pending wait for the response never completes; so the silent
    // case comes last and leaves nothing behind for the tests that follow.
    const auto& services = httpTestServices();
    const std::string urls[] = {
        services.httpUrl("/trickle"),
        "http://127.0.0.1:" + std::to_string(services.silent) + "/",
    };
    for (const std::string& url : urls) {
        HttpRequestCall call{.url = url, .cookies = "a=1", .timeoutSeconds = 1};
        EXPECT_EQ(fetch(call), "") << url;
        EXPECT_EQ(call.statusCode, 0) << url;
        EXPECT_EQ(call.receivedHeaders, "") << url;
        EXPECT_EQ(call.receivedCookies, "a=1") << url;  // the cookies sent, merged with none
    }
}

TEST(WinHttpRequestClient, RedirectFromHttpsToPlainHttpIsNotFollowed) {
    if (!testing::authorityTrusted)
        GTEST_SKIP() << "the system does not trust the test certificate authority";
    const auto& services = httpTestServices();
    // The same redirect to the plain service's landing page, once from the plain service (which
    // shows that the landing page answers) and once from the secure one.
    struct Case {
        std::string url;
        std::string landing;
        bool followed;
    };
    const Case cases[] = {
        {services.httpsUrl("/redirect"), "", true},  // secure to secure
        {services.httpUrl("/downgrade?to=object-plain"), "object-plain", true},
        {services.httpsUrl("/downgrade?to=object-secure"), "object-secure", false},
    };
    for (const Case& c : cases) {
        HttpRequestCall call{.url = c.url, .timeoutSeconds = 3};
        const std::string body = fetch(call);
        if (c.followed) {
            EXPECT_EQ(call.statusCode, 200) << c.url;
            EXPECT_EQ(body, c.landing.empty() ? "arrived" : "landed") << c.url;
        } else {
            EXPECT_NE(body, "landed") << c.url;
            EXPECT_NE(call.statusCode, 200) << c.url;
        }
        if (!c.landing.empty()) {
            HttpRequestCall visits{.url = services.httpUrl("/visits?" + c.landing),
                                   .timeoutSeconds = 3};
            EXPECT_EQ(fetch(visits), c.followed ? "1" : "0") << c.url;
        }
    }
}

TEST(WinHttpRequestClient, ProxyReceivesTheRequestWithBasicCredentials) {
    // Wine's request object ignores SetProxy and asks the origin itself; there the header that
    // the call sets still shows, so under Wine the origin's echo is checked instead.
    const bool wine = testing::runningOnWine();
    const std::string url =
        wine ? httpTestServices().httpUrl("/echo") : "http://vextral-origin.invalid/echo";
    HttpRequestCall call{.url = url,
                         .proxy = httpTestServices().proxyAddress(),
                         .timeoutSeconds = 3,
                         .proxyUser = "u"};
    const EchoedRequest echoed = parseEcho(fetch(call));
    if (!wine) {
        EXPECT_EQ(echoed.requestLine, "PROXY GET " + url + " HTTP/1.1");
    }
    EXPECT_EQ(headerOrNone(echoed, "Proxy-Authorization"), "Basic dTo=");
}

TEST(WinHttpRequestClient, CallersObjectIsUsedAndStaysValid) {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    CLSID classId;
    ASSERT_TRUE(SUCCEEDED(CLSIDFromProgID(L"WinHttp.WinHttpRequest.5.1", &classId)));
    IDispatch* object = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                           reinterpret_cast<void**>(&object))));
    for (const char* path : {"/target", "/zero"}) {
        HttpRequestCall call{
            .url = httpTestServices().httpUrl(path), .timeoutSeconds = 3, .requestObject = object};
        EXPECT_FALSE(fetch(call).empty()) << path;
        EXPECT_EQ(call.statusCode, 200) << path;
    }
    EXPECT_EQ(object->Release(), 0u);
    CoUninitialize();
}

}  // namespace
}  // namespace vextral
