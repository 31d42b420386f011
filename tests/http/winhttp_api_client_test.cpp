/*
 * Runs WinHttpApiClient against the local test services and checks what went over the wire and
 * what came back. A test fills an HttpApiCall, passes it to fetch and then reads the results from
 * the same object: status, headers, cookies and the raw body, while the return value is the body
 * as text. Echo services send the request back, and parseEcho takes it apart for comparison. A
 * failed fetch returns empty text and puts a numbered message in the status. HTTPS tests that need
 * the test authority skip when the system does not trust it, and the two proxy tests skip under
 * Wine.
 */
#include "http/winhttp_api_client.h"

#include <chrono>

#include <gtest/gtest.h>

#include "http/body_limit.h"
#include "http_test_services_win.h"

namespace vextral {
namespace {

using testing::EchoedRequest;
using testing::httpTestServices;
using testing::parseEcho;

// Each call gets a fresh client, so nothing held in a client object can carry over between
// fetches. The call is taken by reference because its output fields are checked afterwards.
std::string fetch(HttpApiCall& call) {
    WinHttpApiClient client;
    return client.fetch(call);
}

TEST(WinHttpApiClient, GetWithDefaultsSendsTheDefaultHeaderLines) {
    HttpApiCall call{.url = httpTestServices().httpUrl("/echo?q=1"), .timeoutSeconds = 5};
    const EchoedRequest echoed = parseEcho(fetch(call));
    EXPECT_EQ(call.status, "200 OK");
    EXPECT_EQ(echoed.requestLine, "ORIGIN GET /echo?q=1 HTTP/1.1");
    const std::map<std::string, std::string> expected = {
        {"User-Agent", "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)"},
        {"Accept", "text/html, application/xhtml+xml, */*"},
        {"Accept-Encoding", "identity"},
        {"Accept-Language", "zh-cn"},
        {"Cache-Control", "no-cache"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(echoed.headers.count(name) ? echoed.headers.at(name) : "<none>", value) << name;
    EXPECT_EQ(echoed.headers.count("Cookie"), 0u);
    EXPECT_EQ(echoed.headers.count("Content-Type"), 0u);
    EXPECT_EQ(echoed.headers.at("Host"), "127.0.0.1:" + std::to_string(httpTestServices().http));
}

// Body bytes take precedence over body text when both are given, as the row with "ignored" shows.
// A content type among the caller's headers replaces the form default.
TEST(WinHttpApiClient, PostSendsItsBodyAndTheFormContentTypeUnlessGiven) {
    struct Case {
        std::string headers;
        std::string body;
        std::string bodyBytes;
        std::string contentType;
        std::string sent;
    };
    const Case cases[] = {
        {"", "a=1&b=中", "", "application/x-www-form-urlencoded", "a=1&b=中"},
        {"content-type: application/json", "", "{\"k\":1}", "application/json", "{\"k\":1}"},
        {"", "ignored", std::string("x\0y", 3), "application/x-www-form-urlencoded",
         std::string("x\0y", 3)},
    };
    for (const Case& c : cases) {
        HttpApiCall call{.url = httpTestServices().httpUrl("/echo"),
                         .method = 1,
                         .body = c.body,
                         .headers = c.headers,
                         .timeoutSeconds = 5,
                         .bodyBytes = c.bodyBytes};
        fetch(call);
        // The raw body is parsed here, not the text that fetch returns, because that text ends at
        // the first zero byte and would cut the echoed "x\0y" short.
        const EchoedRequest echoed = parseEcho(call.responseBody);
        EXPECT_EQ(echoed.requestLine, "ORIGIN POST /echo HTTP/1.1");
        EXPECT_EQ(echoed.headers.at("Content-Type"), c.contentType);
        EXPECT_EQ(echoed.body, c.sent);
    }
}

// The names arrive capitalised because normalisation is on by default: "x-my-TOKEN" is looked up
// as "X-My-TOKEN", and the map is case-sensitive.
TEST(WinHttpApiClient, UserAgentLineReplacesTheDefaultAndMethodNineIsGet) {
    HttpApiCall call{.url = httpTestServices().httpUrl("/echo"),
                     .method = 9,
                     .headers = "user-agent: X\r\nx-my-TOKEN: 7",
                     .timeoutSeconds = 5};
    const EchoedRequest echoed = parseEcho(fetch(call));
    EXPECT_EQ(echoed.requestLine, "ORIGIN GET /echo HTTP/1.1");
    EXPECT_EQ(echoed.headers.at("User-Agent"), "X");
    EXPECT_EQ(echoed.headers.at("X-My-TOKEN"), "7");
}

// A 404 is a completed exchange, so its body, status and headers are delivered as for a success;
// the numbered messages are kept for requests that break down.
TEST(WinHttpApiClient, ErrorStatusIsNoFailure) {
    HttpApiCall call{.url = httpTestServices().httpUrl("/missing"), .timeoutSeconds = 5};
    EXPECT_EQ(fetch(call), "nothing here");
    EXPECT_EQ(call.status, "404 Not Found");
    EXPECT_TRUE(call.receivedHeaders.starts_with("HTTP/1.1 404 Not Found\r\n"));
}

// The service sets a=1 and b=2. Merged with the "a=0; c=3" that was sent, the new value of a wins,
// b is added and c survives, giving "a=1; b=2; c=3" in both cookie fields.
TEST(WinHttpApiClient, CookiesAreSentCollectedAndMerged) {
    HttpApiCall merged{
        .url = httpTestServices().httpUrl("/cookies"), .cookies = "a=0; c=3", .timeoutSeconds = 5};
    const EchoedRequest echoed = parseEcho(fetch(merged));
    EXPECT_EQ(echoed.headers.at("Cookie"), "a=0; c=3");
    EXPECT_EQ(merged.cookies, "a=1; b=2; c=3");
    EXPECT_EQ(merged.receivedCookies, "a=1; b=2; c=3");

    // With merging off, the received field holds the service's cookies alone and the caller's text
    // is left as it was.
    HttpApiCall unmerged{.url = httpTestServices().httpUrl("/cookies"),
                         .cookies = "a=0; c=3",
                         .timeoutSeconds = 5,
                         .mergeCookies = false};
    fetch(unmerged);
    EXPECT_EQ(unmerged.receivedCookies, "a=1; b=2");
    EXPECT_EQ(unmerged.cookies, "a=0; c=3");

    // A cookie that the service deletes is removed from the merged text, so of "x=5; y=1" only y
    // remains.
    HttpApiCall deleted{
        .url = httpTestServices().httpUrl("/deleted"), .cookies = "x=5; y=1", .timeoutSeconds = 5};
    fetch(deleted);
    EXPECT_EQ(deleted.cookies, "y=1");
}

TEST(WinHttpApiClient, RedirectIsFollowedUnlessSwitchedOff) {
    HttpApiCall followed{.url = httpTestServices().httpUrl("/redirect"), .timeoutSeconds = 5};
    EXPECT_EQ(fetch(followed), "arrived");
    EXPECT_EQ(followed.status, "200 OK");

    // Switched off, the redirect response itself is the result: its own body, its 302 status and
    // the Location value exactly as sent, not resolved to a full URL.
    HttpApiCall stopped{
        .url = httpTestServices().httpUrl("/redirect"), .noRedirect = true, .timeoutSeconds = 5};
    EXPECT_EQ(fetch(stopped), "moved");
    EXPECT_EQ(stopped.status, "302 Found");
    EXPECT_EQ(stopped.location, "/target");
}

// The returned text stops at the zero byte after three characters, while responseBody holds all
// seven bytes. Callers that expect binary data have to read the latter.
TEST(WinHttpApiClient, ZeroByteEndsTheTextButNotTheBody) {
    HttpApiCall call{.url = httpTestServices().httpUrl("/zero"), .timeoutSeconds = 5};
    EXPECT_EQ(fetch(call), "abc");
    EXPECT_EQ(call.responseBody, std::string("abc\0def", 7));
}

// Text from a page that declares UTF-8 is converted, while responseBody keeps the bytes as
// received. The GBK page passes through unchanged, and both texts are compared with the same
// Chinese literal, so the conversion must end in the encoding that the GBK page already has.
TEST(WinHttpApiClient, DeclaredUtf8IsDecodedAndGbkStaysRaw) {
    HttpApiCall utf8{.url = httpTestServices().httpUrl("/utf8"), .timeoutSeconds = 5};
    EXPECT_EQ(fetch(utf8),
              "<html><head><meta charset=\"utf-8\"></head><body>连接成功</body></html>");
    EXPECT_NE(utf8.responseBody.find("\xE8\xBF\x9E"), std::string::npos);  // raw UTF-8 kept

    HttpApiCall gbk{.url = httpTestServices().httpUrl("/gbk"), .timeoutSeconds = 5};
    const std::string text = fetch(gbk);
    EXPECT_NE(text.find("<body>连接成功</body>"), std::string::npos);
    EXPECT_EQ(text, gbk.responseBody);
}

TEST(WinHttpApiClient, HttpsWorksWithATrustedCertificate) {
    if (!testing::authorityTrusted)
        GTEST_SKIP() << "the system does not trust the test certificate authority";
    // With cookies to send, revocation checking is on as well (the server-list request).
    for (const char* cookies : {"", "From:Vextral"}) {
        HttpApiCall call{
            .url = httpTestServices().httpsUrl("/echo"), .cookies = cookies, .timeoutSeconds = 5};
        const EchoedRequest echoed = parseEcho(fetch(call));
        EXPECT_EQ(call.status, "200 OK") << cookies;
        EXPECT_EQ(echoed.requestLine, "ORIGIN GET /echo HTTP/1.1") << cookies;
        if (*cookies != '\0') {
            // The cookie text has a colon and no equals sign, and it must still arrive unchanged.
            EXPECT_EQ(echoed.headers.at("Cookie"), cookies);
        }
    }
}

// A URL that cannot be parsed gives 701. A refused connection and a rejected certificate both give
// 711, since each of them ends the request while it is being sent.
TEST(WinHttpApiClient, FailuresStoreTheirNumberedText) {
    const auto& services = httpTestServices();
    struct Case {
        std::string url;
        std::string status;
    };
    std::vector<Case> cases = {
        {"no url at all", "701 解析URL地址失败!"},
        {"http://127.0.0.1:" + std::to_string(services.closed) + "/", "711 发送请求失败!"},
        {"https://127.0.0.1:" + std::to_string(services.untrusted) + "/echo", "711 发送请求失败!"},
    };
    // The unknown host is tried only where the lookup stays on the machine; elsewhere the result
    // would depend on an outside name server.
    if (services.loopbackOnly)
        cases.push_back({"http://vextral-test-host.invalid/", "711 发送请求失败!"});
    for (const Case& c : cases) {
        // The body output starts with a marker, which shows that a failed fetch leaves the field
        // alone instead of clearing it or storing part of an answer.
        HttpApiCall call{.url = c.url, .timeoutSeconds = 5, .responseBody = "kept"};
        EXPECT_EQ(fetch(call), "") << c.url;
        EXPECT_EQ(call.status, c.status) << c.url;
        EXPECT_EQ(call.responseBody, "kept") << c.url;
    }
}

// Normalisation has to be off here: it drops lines without a colon, so the bad text would be gone
// before it could be refused.
TEST(WinHttpApiClient, HeaderTextWithoutANameIsRefused) {
    HttpApiCall call{.url = httpTestServices().httpUrl("/echo"),
                     .headers = "no name here",
                     .timeoutSeconds = 5,
                     .normalizeHeaders = false};
    EXPECT_EQ(fetch(call), "");
    EXPECT_EQ(call.status, "710 设置协议头失败!");
}

// Without defaults, caller headers or cookies the header text is empty, and that must not count as
// the failure to set headers that 710 reports.
TEST(WinHttpApiClient, RequestWithoutHeaderTextIsSent) {
    HttpApiCall call{.url = httpTestServices().httpUrl("/echo"),
                     .timeoutSeconds = 5,
                     .addDefaultHeaders = false};
    const EchoedRequest echoed = parseEcho(fetch(call));
    EXPECT_EQ(call.status, "200 OK");
    EXPECT_EQ(echoed.headers.count("User-Agent"), 0u);
    EXPECT_EQ(echoed.headers.count("Accept"), 0u);
}

TEST(WinHttpApiClient, SilentServerEndsNearTheTimeLimit) {
    HttpApiCall call{.url = "http://127.0.0.1:" + std::to_string(httpTestServices().silent) + "/",
                     .timeoutSeconds = 2};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(fetch(call), "");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(call.status, "712 服务器未响应!");
    // The lower bound shows that the client really waited for most of its two seconds and did not
    // fail early for another reason. The upper one leaves room for a slow machine but still
    // catches a wait without end.
    EXPECT_GE(elapsed, std::chrono::milliseconds(1500));
    EXPECT_LE(elapsed, std::chrono::seconds(8));
}

// The limit is inclusive: a body of exactly kResponseBodyLimit bytes is delivered in full and one
// byte more fails the whole fetch. The chunked case makes the client notice this while reading, as
// no length was announced.
TEST(WinHttpApiClient, BodyPastTheLimitFailsLikeABrokenConnection) {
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
        HttpApiCall call{.url = httpTestServices().httpUrl(c.path),
                         .timeoutSeconds = 10,
                         .responseBody = "kept"};
        const std::size_t textSize = fetch(call).size();
        if (c.fits) {
            EXPECT_EQ(call.status, "200 OK") << c.path;
            EXPECT_EQ(textSize, kResponseBodyLimit) << c.path;
            EXPECT_EQ(call.responseBody.size(), kResponseBodyLimit) << c.path;
        } else {
            EXPECT_EQ(textSize, 0u) << c.path;
            EXPECT_EQ(call.status, "713 读取数据失败!") << c.path;
            // A plain truth check is used because an equality check would print the body when it
            // fails; the message gives its size instead.
            EXPECT_TRUE(call.responseBody == "kept")
                << c.path << ": the body output holds " << call.responseBody.size() << " bytes";
            // The headers had arrived by the time the body failed, yet the call does not report
            // them, so a caller never sees headers next to a 713.
            EXPECT_EQ(call.receivedHeaders.size(), 0u) << c.path;
        }
    }
}

// A body whose headers announce more than the limit is refused before it arrives: the fetch
// does not wait for the rest of it (the service sends 16 bytes, then nothing).
TEST(WinHttpApiClient, BodyAnnouncedPastTheLimitFailsBeforeItArrives) {
    HttpApiCall call{.url = httpTestServices().httpUrl("/announced?bytes=" +
                                                       std::to_string(kResponseBodyLimit + 1)),
                     .timeoutSeconds = 30,
                     .responseBody = "kept"};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(fetch(call), "");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Refusing by the announced length gives the same status as running over the limit while
    // reading, so callers need to handle one case only.
    EXPECT_EQ(call.status, "713 读取数据失败!");
    EXPECT_EQ(call.responseBody, "kept");
    EXPECT_LT(elapsed, std::chrono::seconds(15));  // far from the 30-second receive limit
}

TEST(WinHttpApiClient, TricklingBodyFailsWhenTheFetchRunsOutOfTime) {
    // The service sends its 200-byte body one byte every quarter second: no wait comes near the
    // one-second receive limit, and the whole body takes 50 seconds, far more than the fetch may
    // take. A client without a deadline would return the whole body.
    HttpApiCall call{
        .url = httpTestServices().httpUrl("/trickle"), .timeoutSeconds = 1, .responseBody = "kept"};
    // The bytes that did arrive before the deadline are discarded: neither the text nor
    // responseBody holds a part of the body.
    EXPECT_EQ(fetch(call), "");
    EXPECT_EQ(call.status, "713 读取数据失败!");
    EXPECT_EQ(call.responseBody, "kept");
}

TEST(WinHttpApiClient, RedirectFromHttpsToPlainHttpIsNotFollowed) {
    if (!testing::authorityTrusted)
        GTEST_SKIP() << "the system does not trust the test certificate authority";
    const auto& services = httpTestServices();
    // The same redirect to the plain service's landing page, once from the plain service (which
    // shows that the landing page answers) and once from the secure one.
    struct Case {
        // The landing field is the tag under which the service counts visits to its landing page;
        // empty means that the redirect goes elsewhere and there is nothing to count.
        std::string url;
        std::string landing;
        bool followed;
    };
    // The tags differ from row to row, so the count read for one case cannot include the visit of
    // another.
    const Case cases[] = {
        {services.httpsUrl("/redirect"), "", true},  // secure to secure
        {services.httpUrl("/downgrade?to=api-plain"), "api-plain", true},
        {services.httpsUrl("/downgrade?to=api-secure"), "api-secure", false},
    };
    for (const Case& c : cases) {
        HttpApiCall call{.url = c.url, .timeoutSeconds = 5};
        const std::string text = fetch(call);
        if (c.followed) {
            EXPECT_EQ(call.status, "200 OK") << c.url;
            EXPECT_EQ(text, c.landing.empty() ? "arrived" : "landed") << c.url;
        } else {
            // Only the outcome that must not happen is ruled out; the exact status and text of a
            // refused redirect are left open.
            EXPECT_NE(text, "landed") << c.url;
            EXPECT_NE(call.status, "200 OK") << c.url;
        }
        if (!c.landing.empty()) {
            // The count is asked of the plain service itself. It would expose a client that
            // requested the landing page over plain HTTP and then hid the answer, which the checks
            // on text and status cannot see.
            HttpApiCall visits{.url = services.httpUrl("/visits?" + c.landing),
                               .timeoutSeconds = 5};
            EXPECT_EQ(fetch(visits), c.followed ? "1" : "0") << c.url;
        }
    }
}

std::string headerOrNone(const EchoedRequest& echoed, const std::string& name) {
    auto found = echoed.headers.find(name);
    return found != echoed.headers.end() ? found->second : "<none>";
}

// The origin's name ends in .invalid and does not resolve, so only the proxy can have answered.
// Its echo shows the full URL in the request line, the form used towards a proxy, and the Basic
// credentials, which are the base64 of user, colon and password: "u:p".
TEST(WinHttpApiClient, PlainRequestGoesToTheHttpProxyWithItsCredentials) {
    if (testing::runningOnWine())
        GTEST_SKIP() << "Wine's WinHttp takes the proxy list \"http=host:port\" for a host name";
    HttpApiCall call{.url = "http://vextral-origin.invalid/echo",
                     .proxy = httpTestServices().proxyAddress(),
                     .proxyUser = "u",
                     .proxyPassword = "p",
                     .timeoutSeconds = 5};
    const EchoedRequest echoed = parseEcho(fetch(call));
    EXPECT_EQ(call.status, "200 OK");
    EXPECT_EQ(echoed.requestLine, "PROXY GET http://vextral-origin.invalid/echo HTTP/1.1");
    EXPECT_EQ(headerOrNone(echoed, "Proxy-Authorization"), "Basic dTpw");
}

// The origin's echo shows an ordinary request line with a bare path, because inside the tunnel the
// client speaks to the origin directly. That alone would look the same without a proxy, so the
// second fetch asks the proxy for the CONNECT it saw.
TEST(WinHttpApiClient, SecureRequestTunnelsThroughTheProxy) {
    if (testing::runningOnWine())
        GTEST_SKIP() << "Wine's WinHttp starts TLS with the proxy itself instead of a CONNECT";
    if (!testing::authorityTrusted)
        GTEST_SKIP() << "the system does not trust the test certificate authority";
    const auto& services = httpTestServices();
    HttpApiCall call{.url = services.httpsUrl("/echo"),
                     .proxy = services.proxyAddress(),
                     .proxyUser = "u",
                     .proxyPassword = "p",
                     .timeoutSeconds = 5};
    EXPECT_EQ(parseEcho(fetch(call)).requestLine, "ORIGIN GET /echo HTTP/1.1");
    EXPECT_EQ(call.status, "200 OK");

    // This call goes straight to the proxy's own address with no proxy set, and it has to follow
    // the tunnelled request, whose record it reads.
    HttpApiCall log{.url = "http://" + services.proxyAddress() + "/last-connect",
                    .timeoutSeconds = 5};
    const EchoedRequest connect = parseEcho(fetch(log));
    EXPECT_EQ(connect.requestLine,
              "PROXY CONNECT 127.0.0.1:" + std::to_string(services.https) + " HTTP/1.1");
    // The credentials belong on the CONNECT, as that is the request the proxy itself handles.
    EXPECT_EQ(headerOrNone(connect, "Proxy-Authorization"), "Basic dTpw");
}

// Credentials for the server go into Authorization, apart from the Proxy-Authorization used for a
// proxy, and are present in the request that the service echoes.
TEST(WinHttpApiClient, ServerCredentialsTravelAsBasicAuthorization) {
    HttpApiCall call{.url = httpTestServices().httpUrl("/echo"),
                     .serverUser = "user",
                     .serverPassword = "pass",
                     .timeoutSeconds = 5};
    const EchoedRequest echoed = parseEcho(fetch(call));
    EXPECT_EQ(echoed.headers.count("Authorization") ? echoed.headers.at("Authorization") : "<none>",
              "Basic dXNlcjpwYXNz");
}

}  // namespace
}  // namespace vextral
