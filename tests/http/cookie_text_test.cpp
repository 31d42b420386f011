/*
 * Checks the text handling of cookies: taking them out of raw headers, merging them into an older
 * list, and clearing "Cookie:" markers from a list. collectCookies ends each cookie with "; ",
 * which withoutTrailingSeparator takes off the end. mergeCookies accepts lists with or without
 * that ending.
 */
#include <gtest/gtest.h>

#include "http/cookie_text.h"

namespace vextral {
namespace {

// A line counts only if it starts with "Set-Cookie: " in this letter case and with the space, so
// all four lines of the fourth case are passed over.
TEST(CookieCollection, TakesNameAndValueOfEverySetCookieLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n\r\n", "a=1; b=2; "},
        {"Set-Cookie:   c=3 ;HttpOnly", "c=3; "},
        {"Set-Cookie: 　d=4　", "d=4; "},
        {"set-cookie: a=1\r\nX-Set-Cookie: b=2\r\nSet-Cookie:c=3\r\nSet-Cookie2: d=4", ""},
        {"Set-Cookie: x=deleted; path=/; expires=Thu, 01 Jan 1970 00:00:00 GMT", "x=deleted; "},
        {"", ""},
    };
    for (const auto& [headers, cookies] : cases)
        EXPECT_EQ(collectCookies(headers), cookies) << headers;
    EXPECT_EQ(withoutTrailingSeparator("a=1; b=2; "), "a=1; b=2");
    EXPECT_EQ(withoutTrailingSeparator("a=1;"), "a=1;");
}

struct MergeCase {
    std::string oldCookies;
    std::string newCookies;
    std::string merged;
};

// New cookies come first, then the old ones they do not replace: " a=1;" with "b=2" gives "b=2;
// a=1". The value "deleted" drops a cookie, whichever list holds it.
TEST(CookieMerge, NewValuesWinDeletedGoAndDuplicatesCollapse) {
    const MergeCase cases[] = {
        {"a=0; c=3", "a=1; b=2", "a=1; b=2; c=3"},
        {"x=5; y=1", "x=deleted", "y=1"},
        {"x=deleted; y=1", "", "y=1"},
        {"", "a=1; b=2", "a=1; b=2"},
        {"a=1; ", "", "a=1"},
        {" a=1;", "b=2", "b=2; a=1"},
        {"a =0", " a=1 ", "a=1"},  // names compare trimmed
        {"", "a=1; a=1; b=2", "a=1; b=2"},
        {"flag", "flag; other", "flag; other"},
        {"From=Vextral", "", "From=Vextral"},
        {"", "", ""},
    };
    for (const MergeCase& c : cases)
        EXPECT_EQ(mergeCookies(c.oldCookies, c.newCookies), c.merged)
            << c.oldCookies << " + " << c.newCookies;
}

TEST(CookieMarkers, EveryMarkerGoesAndTheRestStays) {
    const std::pair<std::string, std::string> cases[] = {
        {"Cookie: a=1", " a=1"},
        {"COOKIE:a=1; cookie:b=2", "a=1; b=2"},
        {"From=Vextral", "From=Vextral"},
        {"", ""},
    };
    for (const auto& [cookies, sent] : cases)
        EXPECT_EQ(removeCookieMarkers(cookies), sent) << cookies;
}

}  // namespace
}  // namespace vextral
