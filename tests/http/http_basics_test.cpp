/*
 * Checks the small functions around an HTTP exchange, with no network: verbs, time limits, the
 * body limit, text search, Base64 and raw response headers. The time limits build on one another:
 * seconds become a limit for one phase, four phases make the total, a deadline counts a total
 * down, and a receive waits for the smaller of the phase limit and the time left. The body limit
 * works at two points, on the announced length before the body and on each piece as the body
 * grows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <string>

#include "http/base64.h"
#include "http/body_limit.h"
#include "http/http_method.h"
#include "http/http_text.h"
#include "http/response_headers.h"
#include "http/time_limits.h"

namespace vextral {
namespace {

// The table runs from 0 to 7; 8 and -1 lie just past its two ends, where an index used without a
// range check would read outside it.
TEST(HttpMethod, NumbersOutsideTheTableMeanGet) {
    const std::pair<int, const char*> cases[] = {
        {0, "GET"},   {1, "POST"},    {2, "HEAD"}, {3, "PUT"}, {4, "OPTIONS"}, {5, "DELETE"},
        {6, "TRACE"}, {7, "CONNECT"}, {8, "GET"},  {9, "GET"}, {-1, "GET"},
    };
    for (const auto& [method, verb] : cases)
        EXPECT_EQ(methodVerb(method), verb) << method;
}

TEST(TimeLimits, ApiClientUsesThirtySecondsBelowOne) {
    EXPECT_EQ(apiClientTimeoutMilliseconds(0), 30000);
    EXPECT_EQ(apiClientTimeoutMilliseconds(-1), 30000);
    EXPECT_EQ(apiClientTimeoutMilliseconds(5), 5000);
    EXPECT_EQ(apiClientTimeoutMilliseconds(1), 1000);
}

// Only -1 gives nullopt, which means that no limit is to be set; the other values below 1 fall
// back to 15 seconds.
TEST(TimeLimits, RequestClientUsesFifteenSecondsAndMinusOneKeepsTheObjects) {
    EXPECT_EQ(requestClientTimeoutMilliseconds(0), 15000);
    EXPECT_EQ(requestClientTimeoutMilliseconds(-2), 15000);
    EXPECT_EQ(requestClientTimeoutMilliseconds(3), 3000);
    EXPECT_EQ(requestClientTimeoutMilliseconds(-1), std::nullopt);
}

TEST(TimeLimits, WholeFetchMayTakeTheSumOfItsFourPhaseLimits) {
    using std::chrono::milliseconds;
    // The total is four times the phase limit: 0 seconds means 30000 ms a phase, so 120000 ms.
    // INT_MAX seconds do not fit an int as milliseconds, so the phase stays at INT_MAX ms and the
    // sum needs 64 bits.
    const std::pair<int, milliseconds> apiCases[] = {
        {0, milliseconds(120000)},
        {-1, milliseconds(120000)},
        {1, milliseconds(4000)},
        {5, milliseconds(20000)},
        {INT_MAX, milliseconds(4LL * INT_MAX)},  // the phase limit saturates; the sum does not wrap
    };
    for (const auto& [seconds, total] : apiCases)
        EXPECT_EQ(apiClientTotalTime(seconds), total) << seconds;

    // The request object's whole fetch takes no longer than its limit.
    const std::pair<int, int> requestCases[] = {
        {3, 3},
        {0, 15},
        {-2, 15},
        {-1, 120},  // the object's own limits: none, 60, 30 and 30 seconds
        {2147483, 2147483},
        {2147484, 2147483},  // capped so that the wait in milliseconds fits 32 bits
        {INT_MAX, 2147483},
    };
    // 2147483 seconds are 2147483000 ms, still below the 32-bit maximum of 2147483647; one second
    // more would pass it.
    for (const auto& [seconds, total] : requestCases)
        EXPECT_EQ(requestClientTotalSeconds(seconds), total) << seconds;
}

TEST(FetchDeadline, CountsDownFromTheStartAndStaysAtZero) {
    using namespace std::chrono_literals;
    // The deadline is asked about a given point in time, so a made-up start gives exact results
    // without waiting.
    const FetchDeadline::Clock::time_point start{100s};
    const FetchDeadline deadline(start, 4000ms);
    const std::pair<FetchDeadline::Clock::duration, std::chrono::milliseconds> cases[] = {
        {0ms, 4000ms},    {1500ms, 2500ms},
        {3999500us, 1ms},  // rounded up: a wait of zero would mean no limit at all
        {4000ms, 0ms},    {1h, 0ms},
    };
    for (const auto& [elapsed, remaining] : cases)
        EXPECT_EQ(deadline.remainingAt(start + elapsed), remaining) << elapsed.count();
}

TEST(TimeLimits, NextReceiveWaitIsThePhaseLimitCutToTheTimeLeft) {
    using std::chrono::milliseconds;
    struct Case {
        int phase;
        milliseconds remaining;
        int expected;
    };
    // In the last case the time left is larger than an int can hold, so it has to be compared with
    // the phase limit before it is narrowed.
    const Case cases[] = {
        {2000, milliseconds(5000), 2000}, {2000, milliseconds(700), 700},
        {2000, milliseconds(1), 1},       {2000, milliseconds(0), 0},  // no time left: stop reading
        {2000, milliseconds(-5), 0},      {INT_MAX, milliseconds(3000000000LL), INT_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextReceiveTimeoutMilliseconds(c.phase, c.remaining), c.expected)
            << c.phase << " " << c.remaining.count();
    }
}

TEST(BodyLimit, EightMebibytesFitAndOneByteMoreDoesNot) {
    constexpr std::size_t limit = 8 * 1024 * 1024;
    EXPECT_EQ(kResponseBodyLimit, limit);
    struct Case {
        std::size_t held;
        std::size_t more;
        bool fits;
    };
    // 1 + SIZE_MAX wraps to 0, so adding the two sizes would let that case through. Taking held
    // from the limit instead is only right once held is known to be within it: for limit + 1 the
    // difference would wrap to a huge room.
    const Case cases[] = {
        {0, limit, true},       {0, limit + 1, false},   {limit, 0, true},     {limit, 1, false},
        {limit - 10, 10, true}, {limit - 10, 11, false}, {1, SIZE_MAX, false},  // no wrap-around
        {limit + 1, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitsBodyLimit(c.held, c.more), c.fits) << c.held << " + " << c.more;
}

// A body grown piece by piece, as the clients read it: the bytes all arrive in order, the room
// never passes the limit, and a piece that would pass it leaves the body as it was.
TEST(BodyLimit, GrowingBodyKeepsItsRoomWithinTheLimit) {
    const std::size_t pieces[] = {1, 8191, 5000, 1 << 20, 3 << 20, 65536, 100, 1};
    std::string body;
    std::string expected;
    char next = 'a';
    while (true) {
        const std::size_t piece = pieces[expected.size() % std::size(pieces)];
        const std::size_t before = body.size();
        // growBody returns the start of the new room inside the body itself, so the pointer is
        // good only until the body grows again. A null pointer means that the piece was refused.
        char* room = growBody(body, piece);
        if (room == nullptr) {
            EXPECT_FALSE(fitsBodyLimit(before, piece));
            EXPECT_EQ(body.size(), before);
            break;
        }
        EXPECT_EQ(room, body.data() + before);
        std::fill(room, room + piece, next);
        expected.append(piece, next);
        // The filling letter changes with each piece, so a piece that is lost or written in the
        // wrong place shows in the final comparison.
        next = next == 'z' ? 'a' : static_cast<char>(next + 1);
        // Capacity is checked as well as size, because a string that grows by doubling could hold
        // far more memory than the limit while its size still fits.
        ASSERT_LE(body.capacity(), kResponseBodyLimit) << body.size();
    }
    // EXPECT_TRUE keeps a failure from printing two strings of several mebibytes.
    EXPECT_TRUE(body == expected);
    // To the limit exactly, then not one byte more.
    ASSERT_NE(growBody(body, kResponseBodyLimit - body.size()), nullptr);
    EXPECT_EQ(body.size(), kResponseBodyLimit);
    EXPECT_EQ(body.capacity(), kResponseBodyLimit);
    EXPECT_EQ(growBody(body, 1), nullptr);
    EXPECT_EQ(body.size(), kResponseBodyLimit);
}

TEST(BodyLimit, ContentLengthPastTheLimitIsRefusedBeforeTheBody) {
    const std::string limit = std::to_string(kResponseBodyLimit);
    const std::string pastLimit = std::to_string(kResponseBodyLimit + 1);
    struct Case {
        std::string contentLength;
        int method;
        int status;
        bool refused;
    };
    // Spaces and tabs around the number are ignored, and a number too large for an integer still
    // counts as past the limit. Text that is not one plain number refuses nothing. HEAD and the
    // statuses 101, 204 and 304 bring no body, so there a large length does not matter.
    const Case cases[] = {
        {limit, 0, 200, false},
        {pastLimit, 0, 200, true},
        {" " + pastLimit + "\t", 1, 404, true},        // an error page has a body too
        {"99999999999999999999999999", 0, 200, true},  // past any integer
        {"", 0, 200, false},                           // none: counted as it arrives
        {"12x", 0, 200, false},
        {"-1", 0, 200, false},
        {pastLimit + ", " + pastLimit, 0, 200, false},
        {pastLimit, 2, 200, false},  // HEAD
        {pastLimit, 0, 204, false},
        {pastLimit, 0, 304, false},
        {pastLimit, 0, 101, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(announcesBodyPastLimit(c.contentLength, c.method, c.status), c.refused)
            << "[" << c.contentLength << "] " << c.method << " " << c.status;
    }
}

TEST(HttpText, TrimRemovesSpacesAndFullWidthSpacesOnly) {
    // The third case mixes both kinds of space at each end, so trimming one kind and then the
    // other once would leave some behind.
    const std::pair<std::string, std::string> cases[] = {
        {"  a b  ", "a b"},
        {"　a　", "a"},  // full-width spaces (GBK A1 A1)
        {" 　 连接　 ", "连接"},
        {"\ta\r\n", "\ta\r\n"},  // tabs and line breaks stay
        {"啊　", "啊"},          // 啊 is B0 A1: its trail byte and the space's bytes stay apart
        {"　", ""},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(trimSpaces(text), expected) << text;
}

TEST(HttpText, SearchIgnoresCaseAndStepsOverDoubleByteCharacters) {
    EXPECT_EQ(findNoCase("x-a: 1\r\nCOOKIE: b", "cookie:"), 8u);
    EXPECT_TRUE(containsNoCase("user-agent: X", "User-Agent: "));
    // 0x81 0x43 is one GBK character: the "C" after the lead byte starts no marker.
    EXPECT_FALSE(
        containsNoCase("\x81"
                       "Cookie: a",
                       "Cookie:"));
    EXPECT_EQ(removeAllNoCase("Cookie: a=1; cookie:b=2", "Cookie:"), " a=1; b=2");
    EXPECT_EQ(removeAll("a\r\nb\r\na", "a"), "\r\nb\r\n");
    EXPECT_EQ(splitCrLf("a\r\nb\r\n"), (std::vector<std::string>{"a", "b", ""}));
}

TEST(Base64, EncodesTheRfc4648Vectors) {
    // The last case has bytes above 0x7F, which must be taken as unsigned: FF FE FD splits into
    // the six-bit values 63, 63, 59 and 61, so "//79".
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFF\xFE\xFD", "//79"},
    };
    for (const auto& [bytes, encoded] : cases)
        EXPECT_EQ(base64Encode(bytes), encoded) << bytes;
}

TEST(Base64, ProxyAuthorizationEncodesTheGbkCredentials) {
    // The colon stays even when the password is empty: the encoded text is "u:".
    EXPECT_EQ(basicAuthorization("u", ""), "Basic dTo=");
    EXPECT_EQ(basicAuthorization("user", "pass"), "Basic dXNlcjpwYXNz");
    EXPECT_EQ(basicAuthorization("中", "p"), "Basic " + base64Encode("\xD6\xD0:p"));
}

TEST(ResponseHeaders, StatusIsTheTextAfterTheProtocolVersion) {
    const std::pair<std::string, std::string> cases[] = {
        {"HTTP/1.1 404 Not Found\r\nServer: x\r\n\r\n", "404 Not Found"},
        {"HTTP/1.0 200 OK", "200 OK"},
        {"HTTP/1.1 ", ""},
        {"", ""},
    };
    for (const auto& [headers, status] : cases)
        EXPECT_EQ(statusFromRawHeaders(headers), status) << headers;
}

TEST(ResponseHeaders, LocationIsTheLastLocationLine) {
    // The header name matches in any letter case, but must start its line and be followed by a
    // colon and a space. nullopt tells a response without such a line from one that has it.
    EXPECT_EQ(locationFromRawHeaders("HTTP/1.1 302 Found\r\nlocation: /a?b=1\r\n\r\n"), "/a?b=1");
    EXPECT_EQ(locationFromRawHeaders("HTTP/1.1 302 Found\r\nLocation: /a\r\nLOCATION: /b\r\n\r\n"),
              "/b");
    EXPECT_EQ(locationFromRawHeaders("HTTP/1.1 302 Found\r\nLocation:/a\r\n\r\n"), std::nullopt);
    EXPECT_EQ(locationFromRawHeaders("HTTP/1.1 200 OK\r\nX-Location: /a\r\n\r\n"), std::nullopt);
}

}  // namespace
}  // namespace vextral
