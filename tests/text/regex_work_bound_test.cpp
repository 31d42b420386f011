// The engine's bound on the work of one search: the visited-state memo for patterns without
// back-references, the step budget for the rest. The memo must never change a result.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "launcher_patterns.h"
#include "regex_cases.h"
#include "text/gbk.h"
#include "text/regex_engine.h"

namespace vextral {
namespace {

using regex::Regex;
using regex::Scratch;
using regex::WorkBound;

// The outcome of one search, with the cost figures copied out of its Scratch. An empty slots list
// means no match, so comparing slots alone also compares found.
struct Search {
    bool found = false;
    std::vector<int32_t> slots;
    uint64_t steps = 0;
    bool exhausted = false;
};

// Runs one search on a Scratch of its own, so the steps and the exhausted flag read afterwards
// belong to this search alone.
Search searchOnce(const Regex& re, std::u16string_view subject, size_t start, WorkBound bound) {
    Scratch scratch;
    scratch.bound = bound;
    Search result;
    result.found = re.find(subject, start, scratch, result.slots);
    // The tests write "no match" as an empty list, so whatever find left in the slots after a
    // failure must not reach a comparison.
    if (!result.found)
        result.slots.clear();
    result.steps = scratch.steps;
    result.exhausted = scratch.exhausted;
    return result;
}

// Every match of a global search, as the slot lists one after the other.
std::vector<int32_t> allMatches(const Regex& re, std::u16string_view subject, WorkBound bound) {
    // One Scratch serves the whole run here, unlike in searchOnce, so anything it carries from one
    // search into the next is put to the test too.
    Scratch scratch;
    scratch.bound = bound;
    std::vector<int32_t> slots, all;
    size_t at = 0;
    // A start equal to the size is still tried, since a pattern such as "$" can match empty at the
    // very end.
    while (at <= subject.size() && re.find(subject, at, scratch, slots)) {
        all.insert(all.end(), slots.begin(), slots.end());
        // The next search starts where the match ended, one unit further if the match was empty;
        // without that the loop would find the same empty match forever. A match at 3,5 goes on at
        // 5, one at 5,5 at 6.
        at = static_cast<size_t>(slots[1]) + (slots[1] == slots[0] ? 1 : 0);
    }
    return all;
}

std::u16string repeated(const char16_t* unit, int times) {
    std::u16string text;
    for (int k = 0; k < times; ++k)
        text += unit;
    return text;
}

// Steps allowed per memo state: an instruction run from a state with a row, plus the characters
// a repeat examines on the way.
constexpr uint64_t kStepsPerState = 4;

// Most of these patterns can split the same run of characters in a huge number of ways, which
// plain backtracking would try one by one. The test holds the steps to a multiple of positions
// times instructions and still compares every slot.
TEST(RegexWorkBound, PathologicalSearchesStayLinearAndKeepTheirResults) {
    const std::u16string trace = gbkToUtf16(testing::kTracePattern);
    // The third case puts 100000 slashes before this line, so its offsets are those within the
    // line plus 100000: "2024" lies at 7 to 11 and gives 100007,100011, and the match ends after
    // "]", at 33.
    const std::u16string traceLine = u"05/Mar/2024 09:15:30 [edge.c:120] msg";
    const struct {
        const char* name;
        std::u16string pattern;
        std::u16string subject;
        // The whole match and the groups as "start,end" pairs, or empty for no match.
        std::vector<int32_t> expected;
    } cases[] = {
        {"trace pattern, 2000 slashes", trace, repeated(u"/", 2000) + u" [a:b]", {}},
        {"trace pattern, 100000 slashes", trace, repeated(u"/", 100000) + u" [a:b]", {}},
        {"trace pattern, 100000 slashes before a trace line",
         trace,
         repeated(u"/", 100000) + traceLine,
         {0, 100033, 0, 1, 2, 100006, 100007, 100011, 100011, 100020, 100022, 100028, 100029,
          100032}},
        {"nested alternatives", u"(a|aa)*b", repeated(u"a", 20000), {}},
        {"nested plus", u"(x+x+)+y", repeated(u"x", 20000), {}},
        {"words and blanks to the end", u"^(\\w+\\s?)*$", repeated(u"ab ", 20000) + u"!", {}},
        {"lazy runs", u"(.*?,){11}P", repeated(u"1,", 20000), {}},
        {"greedy then lazy", u"(a+)+?b", repeated(u"a", 20000) + u"b", {0, 20001, 0, 20000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto re = Regex::compile(c.pattern, true, true);
        ASSERT_TRUE(re);
        Search got = searchOnce(*re, c.subject, 0, WorkBound::Automatic);
        // The result has to come from a completed search; one cut short by the budget would also
        // look like "no match".
        EXPECT_FALSE(got.exhausted);
        EXPECT_EQ(got.slots, c.expected);
        // One state for each instruction at each position, the end of the subject included: 20000
        // characters make 20001 positions, so the limit there is 80004 steps for each instruction
        // of the program.
        const uint64_t states = (c.subject.size() + 1) * re->programSize();
        EXPECT_LE(got.steps, kStepsPerState * states);
    }
}

// On the recorded edge output the launcher's searches take, even as plain backtracking, a small
// part of the budget's steps per unit, so the budget never decides a result on real input.
TEST(RegexWorkBound, LauncherSearchesOnRealOutputStayFarBelowTheBudget) {
    std::string output;
    for (const char* file :
         {"n2n-3.0/linux-edge-register-dhcp-v.txt", "n2n-3.0/linux-edge-register-dhcp.txt",
          "n2n-3.0/linux-edge-register-static.txt", "n2n-3.0/win-edge-help.txt"})
        output += testing::toCrLf(testing::readFixture(file));
    ASSERT_FALSE(output.empty());
    const std::u16string text = gbkToUtf16(output);
    for (const char* pattern :
         {testing::kTracePattern, testing::kAddressPattern, testing::kGuidPattern}) {
        SCOPED_TRACE(pattern);
        auto re = Regex::compile(gbkToUtf16(pattern), true, true);
        ASSERT_TRUE(re);
        // Line by line from every line start, as the monitor searches, and over the whole text.
        uint64_t mostPerUnit = 0;
        for (size_t begin = 0; begin < text.size();) {
            // A last line without a newline gives npos, which min turns into the end of the text;
            // begin then passes the size and the loop ends.
            size_t end = std::min(text.find(u'\n', begin), text.size());
            std::u16string_view line(text.data() + begin, end - begin);
            Search got = searchOnce(*re, line, 0, WorkBound::Unbounded);
            // Short lines don't count, because the fixed cost of a search divided by a few units
            // would say little about the cost per unit.
            if (line.size() >= 16)
                mostPerUnit = std::max(mostPerUnit, got.steps / (line.size() + 1));
            begin = end + 1;
        }
        Search whole = searchOnce(*re, text, 0, WorkBound::Unbounded);
        mostPerUnit = std::max(mostPerUnit, whole.steps / (text.size() + 1));
        // The difference leaves out the part of the budget that even an empty subject gets. The
        // check below asks for a margin of four: 10 steps per unit would need a budget of at least
        // 40.
        const uint64_t budgetPerUnit = regex::stepBudget(1, 0) - regex::stepBudget(0, 0);
        EXPECT_LE(mostPerUnit * 4, budgetPerUnit) << mostPerUnit;
    }
}

// Each "a" can be matched in two ways, so 60 of them allow about 2^60 paths in the first two
// patterns, far too many to finish. Only the first pattern holds a back-reference; the lookahead
// and the repeat with a possibly empty body are expected to run into the budget as well.
TEST(RegexWorkBound, BackReferencesFailWithinTheBudget) {
    const struct {
        const char16_t* pattern;
        std::u16string subject;
    } cases[] = {
        {u"(a|a)*\\1[bc]", repeated(u"a", 60)},
        {u"(?=(a|a)*[cd]).", repeated(u"a", 60)},
        {u"((a?)*)*[bc]", repeated(u"a", 60)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern)));
        auto re = Regex::compile(c.pattern, true, true);
        ASSERT_TRUE(re);
        Search got = searchOnce(*re, c.subject, 0, WorkBound::Automatic);
        // A search that gives up reports no match, and only the exhausted flag tells it from a
        // search that tried everything.
        EXPECT_FALSE(got.found);
        EXPECT_TRUE(got.exhausted);
        // The last step may finish a repeat's or a back-reference's run of characters.
        EXPECT_LE(got.steps, regex::stepBudget(c.subject.size(), 0) + c.subject.size() + 2);
    }
}

// Compares the memo with plain backtracking, first over a global search, then from each single
// start. The starts stop at 63 to limit the work on long subjects, since each one costs two
// searches.
void expectMemoChangesNothing(const Regex& re, std::u16string_view subject) {
    EXPECT_EQ(allMatches(re, subject, WorkBound::MemoFromStart),
              allMatches(re, subject, WorkBound::Unbounded));
    for (size_t start = 0; start <= subject.size() && start < 64; ++start) {
        Search memo = searchOnce(re, subject, start, WorkBound::MemoFromStart);
        Search plain = searchOnce(re, subject, start, WorkBound::Unbounded);
        ASSERT_EQ(memo.slots, plain.slots) << "from " << start;
    }
}

TEST(RegexWorkBound, MemoGivesTheSameMatchesOnTheTableOfSearches) {
    for (const testing::RegexCase& c : testing::regexCases()) {
        SCOPED_TRACE(c.name);
        auto re = Regex::compile(gbkToUtf16(c.pattern), !c.caseSensitive, c.multiLine);
        // A pattern that doesn't compile has no matches to compare.
        if (!re)
            continue;
        expectMemoChangesNothing(*re, gbkToUtf16(c.subject));
    }
}

// Random patterns over a small alphabet: groups, alternatives, every kind of repeat (greedy and
// lazy, bounded and not), anchors and word boundaries.
std::u16string randomPattern(std::mt19937& rng, int depth) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    static const char16_t* const atoms[] = {u"a", u"b", u".", u"[ab]", u"[^a]", u"\\w", u"\\s"};
    static const char16_t* const anchors[] = {u"^", u"$", u"\\b", u"\\B"};
    static const char16_t* const repeats[] = {u"*",     u"+",    u"?",  u"{0,2}",
                                              u"{1,3}", u"{2,}", u"{2}"};
    std::u16string out;
    // Joins one to three pieces. Of ten kinds, 0 to 4 are atoms, 5 an anchor, 6 and 7 a group, 8
    // and 9 alternatives without and with capture. From depth 2 on each piece is an atom, which
    // ends the recursion.
    const int pieces = 1 + pick(3);
    for (int k = 0; k < pieces; ++k) {
        std::u16string piece;
        const int kind = pick(10);
        if (kind < 5 || depth >= 2)
            piece = atoms[pick(7)];
        else if (kind < 6)
            piece = anchors[pick(4)];
        else if (kind < 8)
            piece = u"(" + randomPattern(rng, depth + 1) + u")";
        else if (kind < 9)
            piece = u"(?:" + randomPattern(rng, depth + 1) + u"|" + randomPattern(rng, depth + 1) +
                    u")";
        else
            piece =
                u"(" + randomPattern(rng, depth + 1) + u"|" + randomPattern(rng, depth + 1) + u")";
        // Kind 5 gets no repeat, so an anchor is never repeated. About half of the others get one,
        // and a third of those are made lazy by the added "?".
        if (kind != 5 && pick(2) == 0) {
            piece += repeats[pick(7)];
            if (pick(3) == 0)
                piece += u"?";
        }
        out += piece;
    }
    // The right side starts at depth 1, so it can't add another alternative at the top level.
    if (depth == 0 && pick(4) == 0)
        out += u"|" + randomPattern(rng, 1);
    return out;
}

TEST(RegexWorkBound, MemoGivesTheSameMatchesOnRandomPatterns) {
    const int patterns = 1000;
    std::mt19937 rng{20261216};
    for (int k = 0; k < patterns; ++k) {
        const std::u16string pattern = randomPattern(rng, 0);
        auto re = Regex::compile(pattern, rng() % 2 == 0, rng() % 2 == 0);
        if (!re)
            continue;
        // Four subjects of 0 to 11 units each. Both cases of the letters matter to the ignore-case
        // flag, the newline to the multi-line one and to ".".
        for (int s = 0; s < 4; ++s) {
            std::u16string subject;
            const int length = static_cast<int>(rng() % 12);
            for (int i = 0; i < length; ++i)
                subject += u"abAB \n"[rng() % 6];
            SCOPED_TRACE(std::string(pattern.begin(), pattern.end()) + " on " +
                         std::string(subject.begin(), subject.end()));
            expectMemoChangesNothing(*re, subject);
            // The ASSERT in expectMemoChangesNothing leaves only that function, so the loop has to
            // stop itself; otherwise one fault could be reported for hundreds of patterns.
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

}  // namespace
}  // namespace vextral
