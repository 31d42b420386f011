#include "edge/output/trace_line.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/fixture_files.h"

namespace vextral {
namespace {

TEST(TraceLine, RewritesTheEdgesLinesDateFirst) {
    EXPECT_EQ(traceLineInLogForm("17/Dec/2026 09:26:14 [edge.c:1234] Tx PACKET"),
              "[2026-12-17 09:26:14] Tx PACKET");
    EXPECT_EQ(traceLineInLogForm("1/Foo/2026 x [a:b]"), "[2026-Fooa-1 x]");
    EXPECT_EQ(traceLineInLogForm("Welcome to n2n v.3.0.0"), std::nullopt);
    EXPECT_EQ(traceLineInLogForm(""), std::nullopt);
}

// The direct matcher must give exactly what the regular expression gives, whatever the line.
void expectSameAsRegex(const std::string& line) {
    EXPECT_EQ(traceLineInLogForm(line), traceLineInLogFormByRegex(line)) << "line: " << line;
}

TEST(TraceLine, AgreesWithTheRegexOnLinesThatTestTheLazyGroups) {
    const std::vector<std::string> lines = {
        "17/Dec/2026 09:26:14 [edge.c:1234] text",
        // two matches: the second takes the first match's month
        "17/Dec/2026 09:26:14 [edge.c:1] 5/Jan/1999 t [x:y] tail",
        "17/Dec/2026 09:26:14 [edge.c:1]5/Jan/1999 t [x:y]",
        // a year that is no year, then a real one further on
        "a/b/12x/c/2026 t [f:1] rest",
        "a/b/2026/c/2027 t [f:1] rest",
        "//2026 t [f:1]",
        "a//2026 t [f:1]",
        "a/b/2026 [f:1]",
        "a/b/2026  [f:1]",
        "a/b/2026 t [:1]",
        "a/b/2026 t [f:]",
        "a/b/2026 t [f:]]",
        "a/b/2026 t [f::]x]",
        "a/b/2026 t [f:1] [g:2]",
        "a/b/2026 t [ [f:1]",
        "a/b/2026 t [f:1",
        "a/b/20261 [f:1]",
        "a/b/2026",
        "/a/b/2026 t [f:1]",
        "a/b/c/2026 t [f:1]",
        "17/Dec/2026 09:26:14 [edge.c:1234]\r stray CR",
        // a month the regular expression's replacement reads as a reference
        "05/$1/2024 09:15:30 [edge.c:120] hello",
        "05/$$/2024 t [f:1]",
        "05/a$'/2024 t [f:1] b/$&/2025 u [g:2]",
    };
    for (const std::string& line : lines) {
        expectSameAsRegex(line);
    }
}

TEST(TraceLine, AgreesWithTheRegexOnTheRecordedOutput) {
    const std::string output = testing::readFixture("n2n-3.0/linux-edge-register-dhcp-v.txt");
    std::size_t begin = 0;
    while (begin < output.size()) {
        std::size_t end = output.find('\n', begin);
        if (end == std::string::npos) {
            end = output.size();
        }
        expectSameAsRegex(output.substr(begin, end - begin));
        begin = end + 1;
    }
}

// Lines made of the pattern's own pieces, so that near misses of every part are frequent. The
// "$" pieces are references in the regular expression's replacement text. Every other line has
// the shape of a trace line, with random pieces between the parts of its shape, so that many
// lines match and their fields (the month above all) hold every piece.
TEST(TraceLine, AgreesWithTheRegexOnRandomLinesOfItsPieces) {
    const std::vector<std::string> pieces = {"/",    " [", "[",  " ",   ":",  "]",
                                             "2026", "7",  "a",  "Dec", "$",  "$1",
                                             "$6",   "$7", "$&", "$`",  "$'", "$$"};
    const std::vector<std::string> shape = {"/", "/2026", " [", ":", "]"};
    std::mt19937 random(20261217);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<std::size_t> length(0, 16);
    std::uniform_int_distribution<std::size_t> between(0, 2);
    const auto addPieces = [&](std::string& line, std::size_t count) {
        for (; count > 0; --count) {
            line += pieces[pick(random)];
        }
    };
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        if (i % 2 == 0) {
            addPieces(line, length(random));
        } else {
            addPieces(line, between(random));
            for (const std::string& part : shape) {
                line += part;
                addPieces(line, between(random));
            }
        }
        expectSameAsRegex(line);
        if (HasFailure()) {
            return;
        }
    }
}

}  // namespace
}  // namespace vextral
