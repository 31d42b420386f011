/*
 * Checks what a finished response changes in the object that made the call. applyApiResponse takes
 * the raw headers and the body, fills the call's fields and returns the body as text, while
 * applyRequestObjectCookies reads headers already stored in its call and updates the cookies. In
 * both, the response's cookies are collected first and then, if merging is on and the call had
 * cookies, merged over the old ones.
 */
#include <gtest/gtest.h>

#include "http/client_responses.h"

namespace vextral {
namespace {

const std::string kCookieResponse =
    "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\nContent-Length: 2\r\n\r\n";

// The response's a=1 replaces a=0, the response's cookies come first in header order, and the
// untouched c=3 follows.
TEST(ApiResponse, StoresStatusHeadersBodyAndMergedCookies) {
    HttpApiCall call{.url = "http://127.0.0.1/", .cookies = "a=0; c=3"};
    EXPECT_EQ(applyApiResponse(call, kCookieResponse, "ok"), "ok");
    EXPECT_EQ(call.status, "200 OK");
    EXPECT_EQ(call.receivedHeaders, kCookieResponse);
    EXPECT_EQ(call.responseBody, "ok");
    EXPECT_EQ(call.cookies, "a=1; b=2; c=3");
    EXPECT_EQ(call.receivedCookies, "a=1; b=2; c=3");
}

TEST(ApiResponse, WithoutMergingOrCookiesOnlyTheCollectedCookiesCome) {
    HttpApiCall unmerged{.cookies = "a=0; c=3", .mergeCookies = false};
    applyApiResponse(unmerged, kCookieResponse, "");
    EXPECT_EQ(unmerged.receivedCookies, "a=1; b=2");
    EXPECT_EQ(unmerged.cookies, "a=0; c=3");

    HttpApiCall noCookies;
    applyApiResponse(noCookies, kCookieResponse, "");
    EXPECT_EQ(noCookies.receivedCookies, "a=1; b=2");
    EXPECT_EQ(noCookies.cookies, "");
}

// The second response merges into what the first left in cookies, so x=9 goes in front of a=1;
// b=2; c=3.
TEST(ApiResponse, ReusedCallCollectsAfresh) {
    HttpApiCall call{.cookies = "c=3"};
    applyApiResponse(call, kCookieResponse, "");
    applyApiResponse(call, "HTTP/1.1 200 OK\r\nSet-Cookie: x=9\r\n\r\n", "");
    EXPECT_EQ(call.cookies, "x=9; a=1; b=2; c=3");
    EXPECT_EQ(call.receivedCookies, call.cookies);
}

TEST(ApiResponse, DeletedCookieLeavesTheMergedText) {
    HttpApiCall call{.cookies = "x=5; y=1"};
    applyApiResponse(call, "HTTP/1.1 200 OK\r\nSet-Cookie: x=deleted; path=/\r\n\r\n", "");
    EXPECT_EQ(call.cookies, "y=1");
}

// A reused call still holds the location of an earlier response when the new one has none.
TEST(ApiResponse, LocationIsSetOnlyWhenTheResponseHasOne) {
    HttpApiCall call{.location = "before"};
    applyApiResponse(call, "HTTP/1.1 200 OK\r\n\r\n", "");
    EXPECT_EQ(call.location, "before");
    applyApiResponse(call, "HTTP/1.1 302 Found\r\nLocation: /next\r\n\r\n", "");
    EXPECT_EQ(call.location, "/next");
    EXPECT_EQ(call.status, "302 Found");
}

TEST(ApiResponse, ZeroByteEndsTheTextButNotTheBytes) {
    HttpApiCall call;
    const std::string body("abc\0def", 7);
    EXPECT_EQ(applyApiResponse(call, "HTTP/1.1 200 OK\r\n\r\n", body), "abc");
    EXPECT_EQ(call.responseBody, body);
}

TEST(RequestObjectResponse, CookiesAreMergedOnlyWhenGiven) {
    const std::string headers = "Set-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n";
    HttpRequestCall given{.cookies = "a=0; c=3", .receivedHeaders = headers};
    applyRequestObjectCookies(given);
    EXPECT_EQ(given.cookies, "a=1; b=2; c=3");
    EXPECT_EQ(given.receivedCookies, "a=1; b=2; c=3");

    // cookies is optional here: left out, it stays nullopt, and receivedCookies gets the collected
    // text in place of its old value.
    HttpRequestCall notGiven{.receivedCookies = "old", .receivedHeaders = headers};
    applyRequestObjectCookies(notGiven);
    EXPECT_EQ(notGiven.cookies, std::nullopt);
    EXPECT_EQ(notGiven.receivedCookies, "a=1; b=2");

    HttpRequestCall unmerged{.cookies = "c=3", .receivedHeaders = headers, .mergeCookies = false};
    applyRequestObjectCookies(unmerged);
    EXPECT_EQ(unmerged.cookies, "c=3");
    EXPECT_EQ(unmerged.receivedCookies, "a=1; b=2");
}

}  // namespace
}  // namespace vextral
