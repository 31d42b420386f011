/*
 * Checks the text builders for HTTP headers against literal results, without any network. One
 * group covers the single header block built for an API call, the other the text and the name and
 * value pairs meant for a request object. Both start from the caller's headers and add defaults
 * that are lacking, but they differ in the defaults, their order and the treatment of cookies.
 * Most tests walk a table of cases and print the input or a label when one fails.
 */
#include <gtest/gtest.h>

#include "http/request_headers.h"

namespace vextral {
namespace {

// There is no line break at the end, so expected texts can put this last or append a cookie line
// that brings its own break.
const std::string kApiDefaults =
    "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"
    "Accept: text/html, application/xhtml+xml, */*\r\n"
    "Accept-Encoding: identity\r\n"
    "Accept-Language: zh-cn\r\n"
    "Cache-Control: no-cache";

// Only the first letter of each piece between hyphens is raised; the rest stays, so "my-TOKEN"
// becomes "My-TOKEN". Values are untouched. Empty lines and lines without a colon vanish, as does
// the final line break.
TEST(HeaderNames, NormalisationCapitalisesEveryPieceOfTheNameOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"content-type: x", "Content-Type: x"},
        {"X-my-TOKEN: 1", "X-My-TOKEN: 1"},
        {"x-a: a-b-c", "X-A: a-b-c"},
        {"user-agent: X\r\nno colon here\r\naccept-encoding: gzip\r\n",
         "User-Agent: X\r\nAccept-Encoding: gzip"},
        {"\r\nAccept: */*", "Accept: */*"},
        {"-a-: v", "-A-: v"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(normalizeHeaderNames(text), expected) << text;
}

struct ApiCase {
    const char* what;
    std::string headers;
    // Here 1 selects POST, while 0 and 9 both give the header set of a GET.
    int method;
    std::string cookies;
    bool addDefaults;
    bool normalize;
    std::string expected;
};

TEST(ApiRequestHeaders, FollowTheDefaultsNormalisationKeepAliveAndCookieRules) {
    const std::string postDefaults =
        "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"
        "Accept: text/html, application/xhtml+xml, */*\r\n"
        "Accept-Encoding: identity\r\n"
        "Accept-Language: zh-cn\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\n"
        "Cache-Control: no-cache";
    // The caller's lines come first and suppress the default of the same name. A Cookie header
    // among them also wins over the cookie text: "a=1" is then left out. Otherwise the cookie line
    // gets a break before and after it, even when no other header exists. The keep-alive line is
    // dropped with normalisation off too, which can leave the text empty.
    const ApiCase cases[] = {
        {"defaults", "", 0, "", true, true, kApiDefaults},
        {"method 9 is a GET", "", 9, "", true, true, kApiDefaults},
        {"cookie line", "", 0, "a=1; b=2", true, true, kApiDefaults + "\r\nCookie: a=1; b=2\r\n"},
        {"cookie text with its own marker", "", 0, "cookie: a=1", true, true,
         kApiDefaults + "\r\ncookie: a=1\r\n"},
        {"cookie header given", "cookie: z=9", 0, "a=1", true, true,
         "Cookie: z=9\r\n" + kApiDefaults},
        {"user agent given", "user-agent: X", 0, "", true, true,
         "User-Agent: X\r\n" + kApiDefaults.substr(kApiDefaults.find("Accept: "))},
        {"post", "", 1, "", true, true, postDefaults},
        {"post with JSON", "Content-Type: application/json", 1, "", true, true,
         "Content-Type: application/json\r\n" + kApiDefaults},
        {"keep-alive dropped", "Connection: keep-alive\r\nX-A: 1", 0, "", true, true,
         "X-A: 1\r\n" + kApiDefaults},
        {"other connection kept", "Connection: close", 0, "", true, true,
         "Connection: close\r\n" + kApiDefaults},
        {"raw text", "x-a: 1", 0, "", false, false, "x-a: 1\r\n"},
        {"raw keep-alive", "Connection: keep-alive", 0, "", false, false, ""},
        {"nothing but cookies", "", 0, "a=1", false, false, "\r\nCookie: a=1\r\n"},
        {"nothing at all", "", 0, "", false, true, ""},
    };
    for (const ApiCase& c : cases) {
        EXPECT_EQ(
            buildApiRequestHeaders(c.headers, c.method, c.cookies, c.addDefaults, c.normalize),
            c.expected)
            << c.what;
    }
}

// These defaults include a Referer equal to the request's own URL, and a POST gets its form
// content type at the very end, not in the middle as in the API text.
TEST(RequestObjectHeaders, AddTheDefaultsThatTheHeadersLack) {
    const std::string url = "http://127.0.0.1:8080/p?q=1";
    const std::string defaults = "Accept: */*\r\nReferer: " + url +
                                 "\r\nAccept-Language: zh-cn\r\n"
                                 "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
    EXPECT_EQ(buildRequestObjectHeaders("", url, 0, true, true), defaults);
    EXPECT_EQ(buildRequestObjectHeaders("", url, 9, true, true), defaults);
    // With normalisation off, the break that joins the empty caller text to the defaults stays at
    // the front; normalising removes it.
    EXPECT_EQ(buildRequestObjectHeaders("", url, 0, true, false), "\r\n" + defaults);
    EXPECT_EQ(buildRequestObjectHeaders("", url, 1, true, true),
              defaults + "\r\nContent-Type: application/x-www-form-urlencoded");
    EXPECT_EQ(buildRequestObjectHeaders("content-type: application/json", url, 1, true, true),
              "Content-Type: application/json\r\n" + defaults);
    EXPECT_EQ(buildRequestObjectHeaders("user-agent: X\r\nreferer: r", url, 0, false, true),
              "User-Agent: X\r\nReferer: r");
}

// Each line is cut at its first colon, so "X-A: a:b" keeps "a:b", and both halves are trimmed, of
// full-width spaces too. The keep-alive line is skipped only among several lines and only when its
// name is spelled "Connection" after trimming: the lower-case "connection" stays in the list.
TEST(RequestObjectHeaders, PairsAreTrimmedAndSkipKeepAliveAndEmptyLines) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    const std::pair<std::string, Pairs> cases[] = {
        {"X-A:  1 ", {{"X-A", "1"}}},
        {"X-A: a:b", {{"X-A", "a:b"}}},
        {"no colon", {}},
        {"", {}},
        {"\r\nAccept: */*\r\n\r\nConnection: keep-alive\r\n Connection : keep-alive \r\nB:　2　",
         {{"Accept", "*/*"}, {"B", "2"}}},
        {"Connection: close\r\nconnection: keep-alive",
         {{"Connection", "close"}, {"connection", "keep-alive"}}},
        {"Connection: keep-alive", {{"Connection", "keep-alive"}}},  // a single header is set
    };
    for (const auto& [text, pairs] : cases)
        EXPECT_EQ(requestObjectHeaderPairs(text), pairs) << text;
}

}  // namespace
}  // namespace vextral
