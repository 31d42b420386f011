/*
 * Checks RegexObject with the shared table, with the launcher's patterns on edge output, and with
 * cases for positions, failed searches, undecodable bytes and large input. Each test calls
 * search() and then asks for results, because matchCount(), groupText() and replaceAll() answer
 * for the object's latest search. search() returns false for a pattern it refuses but true for a
 * valid one that finds nothing, so the tests look at its return value and at the match count
 * separately.
 */
#include "text/regex_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>

#include "launcher_patterns.h"
#include "regex_cases.h"

namespace vextral {
namespace {

using testing::describeMatches;
using testing::readFixture;
using testing::regexCases;
using testing::toCrLf;

const char* const kTrace = testing::kTracePattern;
const char* const kAddress = testing::kAddressPattern;
const char* const kGuid = testing::kGuidPattern;

TEST(RegexObject, TableOfSearches) {
    for (const testing::RegexCase& c : regexCases()) {
        SCOPED_TRACE(c.name);
        RegexObject regex;
        bool ok = regex.search(c.pattern, c.subject, c.caseSensitive, c.multiLine, c.global);
        // A row without an expected value is only run here, not judged.
        if (c.expectedMatches) {
            EXPECT_EQ(describeMatches(regex, ok), *c.expectedMatches);
        }
        if (c.expectedReplaced) {
            EXPECT_EQ(regex.replaceAll(c.replacement), *c.expectedReplaced);
        }
    }
}

// The edge's trace lines, rewritten date first as the run log shows them.
TEST(RegexObject, RewritesEveryTraceLineOfAnEdgeRun) {
    const std::map<std::string, std::string> months = {{"Dec", "12"}};
    for (const char* file :
         {"n2n-3.0/linux-edge-register-dhcp.txt", "n2n-3.0/win-edge-no-tap-static.txt"}) {
        std::istringstream lines(toCrLf(readFixture(file)));
        std::string line;
        int rewritten = 0;
        while (std::getline(lines, line)) {
            // getline() splits at the LF and leaves the CR before it on the line.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                continue;
            RegexObject regex;
            ASSERT_TRUE(regex.search(kTrace, line));
            if (regex.matchCount() == 0) {
                // A line the pattern passes over must not be a trace line; otherwise missed lines
                // would go unnoticed.
                EXPECT_EQ(line.find("/Dec/"), std::string::npos) << line;
                continue;
            }
            ASSERT_EQ(regex.groupCount(), 6);
            // at() throws for a month other than "Dec", so an unexpected date fails the test.
            std::string month = months.at(regex.groupText(1, 2));
            std::string out = regex.replaceAll("[$3-" + month + "-$1$4]");
            EXPECT_EQ(out.rfind("[2026-12-16 10:", 0), 0u) << out;
            // The new prefix, such as "[2026-12-16 10:12:36]", is 21 characters long, and the old
            // one ends at the line's first "]". What follows has to be unchanged.
            EXPECT_EQ(out.substr(21), line.substr(line.find(']') + 1)) << out;
            ++rewritten;
        }
        EXPECT_GE(rewritten, 9) << file;
    }
}

TEST(RegexObject, FindsTheAssignedAddressInTheWholeOutput) {
    const struct {
        const char* file;
        const char* address;
    } runs[] = {{"n2n-3.0/linux-edge-register-dhcp.txt", "10.135.89.187"},
                {"n2n-3.0/linux-edge-register-static.txt", "10.66.0.5"}};
    for (const auto& run : runs) {
        RegexObject regex;
        // "." does not match an LF, so "Local", "IP" and the address have to stand on one line of
        // the output.
        ASSERT_TRUE(regex.search(kAddress, toCrLf(readFixture(run.file))));
        EXPECT_EQ(regex.matchCount(), 1) << run.file;
        EXPECT_EQ(regex.groupCount(), 1);
        EXPECT_EQ(regex.groupText(1, 1), run.address);
    }
    RegexObject regex;  // the edge writes "local ... IP", the pattern "Local...IP"
    ASSERT_TRUE(regex.search(kAddress, "created local tap device ip: 192.168.7.2, Mask"));
    EXPECT_EQ(regex.groupText(1, 1), "192.168.7.2");
    // The third argument makes the search case-sensitive: "Local" no longer finds "local", yet the
    // search itself still succeeds.
    ASSERT_TRUE(regex.search(kAddress, "created local tap device ip: 192.168.7.2", true));
    EXPECT_EQ(regex.matchCount(), 0);
}

TEST(RegexObject, CountsTheAdaptersInTheHelp) {
    const std::string help = readFixture("n2n-3.0/win-edge-help.txt");
    ASSERT_FALSE(help.empty());
    RegexObject regex;
    ASSERT_TRUE(regex.search(kGuid, help));
    EXPECT_EQ(regex.matchCount(), 0);
    const std::string adapters = help +
                                 " {3F5A2C1D-8B7E-4A6F-9C0D-1E2F3A4B5C6D} - 以太网 2\r\n"
                                 " {a1b2c3d4-e5f6-4789-abcd-ef0123456789} - Vextral TAP\r\n";
    ASSERT_TRUE(regex.search(kGuid, adapters));
    EXPECT_EQ(regex.matchCount(), 2);
    EXPECT_EQ(regex.groupText(2, 1), "{a1b2c3d4-e5f6-4789-abcd-ef0123456789}");
}

TEST(RegexObject, ReadsTheDeclaredCharacterSet) {
    RegexObject regex;
    ASSERT_TRUE(regex.search("<meta.+?charset=[^\\w]?([-\\w]+)",
                             "<html><head>\r\n<META http-equiv=\"Content-Type\" "
                             "content=\"text/html; charset=gb2312\">\r\n<title>列表</title>"));
    EXPECT_EQ(regex.groupText(1, 1), "gb2312");
}

TEST(RegexObject, PositionsAreByteOffsetsOfTheReturnedText) {
    RegexObject regex;
    // Each Chinese character takes two bytes. The first match starts at 4 and its second group at
    // 6; the space at 7 and "文" at 8 and 9 put the next match at 10.
    ASSERT_TRUE(regex.search("(\\d)-(\\d)", "中文1-1 文2-3"));
    int position = 0;
    EXPECT_EQ(regex.matchText(1, &position), "1-1");
    EXPECT_EQ(position, 4);
    EXPECT_EQ(regex.groupText(1, 2, &position), "1");
    EXPECT_EQ(position, 6);  // the group's own place, not the earlier "1" of the same match
    EXPECT_EQ(regex.groupText(2, 1, &position), "2");
    EXPECT_EQ(position, 10);
    EXPECT_EQ(regex.matchText(3, &position), "");
    EXPECT_EQ(position, -1);
    EXPECT_EQ(regex.groupText(1, 3, &position), "");
    EXPECT_EQ(position, -1);
    EXPECT_EQ(regex.groupText(0, 1, &position), "");
    EXPECT_EQ(regex.groupText(1, 0, &position), "");

    ASSERT_TRUE(regex.search("a(x)?b", "ab"));
    EXPECT_EQ(regex.groupText(1, 1, &position), "");  // the group did not take part
    EXPECT_EQ(position, -1);
}

TEST(RegexObject, AnswersAsIfNothingMatchedBeforeAndAfterAFailedSearch) {
    RegexObject regex;
    EXPECT_EQ(regex.matchCount(), 0);
    EXPECT_EQ(regex.groupCount(), 0);
    EXPECT_EQ(regex.matchText(1), "");
    EXPECT_EQ(regex.replaceAll("x"), "");
    EXPECT_EQ(regex.getPattern(), "");

    ASSERT_TRUE(regex.search("(\\d)", "a1"));
    EXPECT_EQ(regex.matchCount(), 1);
    EXPECT_FALSE(regex.search("(abc", "abc"));
    EXPECT_EQ(regex.getPattern(), "(abc");
    EXPECT_EQ(regex.matchCount(), 0);
    EXPECT_EQ(regex.groupCount(), 0);
    EXPECT_EQ(regex.groupText(1, 1), "");
    EXPECT_EQ(regex.replaceAll("x"), "");

    ASSERT_TRUE(regex.search("(a)(b)(c)(d)(e)(f)", "abcdef"));
    EXPECT_EQ(regex.groupCount(), 6);
    // The pattern has six groups, but groupCount() is 0 when nothing matched. Unlike after a
    // failed search, replaceAll() then returns the subject unchanged.
    ASSERT_TRUE(regex.search("(a)(b)(c)(d)(e)(f)", "abcde"));
    EXPECT_EQ(regex.groupCount(), 0);
    EXPECT_EQ(regex.replaceAll("x"), "abcde");
}

TEST(RegexObject, QuotePlaceholderStandsForADoubleQuote) {
    RegexObject regex;
    // The last argument turns the placeholder into a quote in the pattern only. If the subject
    // were converted as well, "x" would be a second match. Without the argument the placeholder is
    // matched as ordinary text, which finds "x" instead of "hi".
    ASSERT_TRUE(
        regex.search("#引号(\\w+)#引号", "say \"hi\" #引号x#引号", false, true, true, true));
    EXPECT_EQ(regex.getPattern(), "\"(\\w+)\"");
    EXPECT_EQ(regex.matchCount(), 1);
    EXPECT_EQ(regex.groupText(1, 1), "hi");
    ASSERT_TRUE(regex.search("#引号(\\w+)#引号", "say \"hi\" #引号x#引号"));
    EXPECT_EQ(regex.groupText(1, 1), "x");
}

TEST(RegexObject, LongSubjectsNeedNoDeepCallStack) {
    const std::string line(1 << 20, 'a');
    RegexObject regex;
    ASSERT_TRUE(regex.search(".*", line));
    ASSERT_EQ(regex.matchCount(), 2);  // the whole text, then the empty end
    EXPECT_EQ(regex.matchText(1).size(), line.size());

    std::string pairs;
    for (int i = 0; i < (1 << 19); ++i)
        pairs += "ab";
    // The lazy group first tries to take nothing, and "(?:ab)+" then covers the whole million
    // characters, so group 1 is empty.
    ASSERT_TRUE(regex.search("^((?:a|b)*?)(?:ab)+$", pairs));
    ASSERT_EQ(regex.matchCount(), 1);
    EXPECT_EQ(regex.groupText(1, 1), "");
    // The first alternative runs through the whole text, finds no "c" and has to back out of every
    // repetition before the second is tried. Group 2 keeps its last round, "ab".
    ASSERT_TRUE(regex.search("(a|b)+c|(ab)*$", pairs));
    ASSERT_EQ(regex.matchCount(), 2);  // all of it, then the empty end
    EXPECT_EQ(regex.groupText(1, 2), "ab");
    EXPECT_EQ(regex.replaceAll("").size(), 0u);
}

TEST(RegexObject, InvalidGbkBytesGiveDefinedResults) {
    RegexObject regex;
    // A byte that is not GBK becomes U+FFFD for matching and "?" in the results.
    ASSERT_TRUE(regex.search("a. b", "xa\x81 b"));
    int position = 0;
    EXPECT_EQ(regex.matchText(1, &position), "a? b");
    EXPECT_EQ(position, 1);
    // The same for a replacement, whether the subject is plain ASCII or not.
    for (const char* subject : {"a1", "号1"}) {
        ASSERT_TRUE(regex.search("\\d", subject));
        EXPECT_EQ(regex.replaceAll("\x81 $&"), std::string(subject, strlen(subject) - 1) + "? 1");
    }
    // Two different bad bytes match each other, since both are U+FFFD by the time they are
    // compared.
    ASSERT_TRUE(regex.search("\x81", "1\x82"));
    EXPECT_EQ(regex.matchCount(), 1);
    EXPECT_EQ(regex.replaceAll("-"), "1-");
}

// Pins a depth of 150 as accepted and 5000 as refused, leaving the exact limit open. In the last
// pattern the counts multiply: 1000 times 1000 copies of "ab".
TEST(RegexObject, NestingIsBounded) {
    auto nested = [](int depth) { return std::string(depth, '(') + "a" + std::string(depth, ')'); };
    RegexObject regex;
    EXPECT_TRUE(regex.search(nested(150), "a"));
    EXPECT_EQ(regex.groupCount(), 150);
    EXPECT_FALSE(regex.search(nested(5000), "a"));
    EXPECT_FALSE(regex.search("(?:(?:ab){1000}){1000}", "a"));  // too large a program
}

}  // namespace
}  // namespace vextral
