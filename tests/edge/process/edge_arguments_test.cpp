#include "edge/process/edge_arguments.h"
#include "edge/process/edge_option_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edge_argument_lines.h"

namespace vextral {
namespace {

using Words = std::vector<std::u16string>;

TEST(EdgeArgumentsTest, SplitsAsTheSystemSplitsArguments) {
    for (const EdgeArgumentLine& line : kEdgeArgumentLines) {
        EXPECT_EQ(splitEdgeArguments(line.text), line.words)
            << std::string(line.text.begin(), line.text.end());
    }
}

// name=value pairs of the options read, "name" alone for one without a value.
std::vector<std::u16string> optionsOf(std::u16string_view line) {
    std::vector<std::u16string> found;
    for (const EdgeOption& option : readEdgeOptions(splitEdgeArguments(line))) {
        found.push_back(option.argument ? option.name + u"=" + *option.argument : option.name);
    }
    return found;
}

TEST(EdgeArgumentsTest, ReadsOptionsAsTheEdgesGetoptDoes) {
    const struct {
        std::u16string_view line;
        Words options;
    } cases[] = {
        {u"-t 5650 -r", {u"t=5650", u"r"}},
        {u"-t5650 -vvr", {u"t=5650", u"v", u"v", u"r"}},
        {u"-rvt 5650", {u"r", u"v", u"t=5650"}},
        {u"-rvt5650 -A3 -S", {u"r", u"v", u"t=5650", u"A=3", u"S"}},
        // -S, -z and -A take only an attached value: the next word is no value of theirs.
        {u"-S 1 -t 1", {u"S", u"t=1"}},
        {u"--management-password pw --select-rtt --comm=g",
         {u"management-password=pw", u"select-rtt", u"c=g"}},
        // The value may itself look like an option.
        {u"-k -t -t 9", {u"k=-t", u"t=9"}},
        {u"-k -- -t 9", {u"k=--", u"t=9"}},
        // A word that is no option is passed over; "--" ends the options.
        {u"-r stray -k secret", {u"r", u"k=secret"}},
        {u"stray -t 5650", {u"t=5650"}},
        {u"- -t 1", {u"t=1"}},
        {u"-r -- -t 1", {u"r"}},
        // What getopt_long refuses ends the reading, with all that follows it.
        {u"-T 1 -t 5650", {}},
        {u"-rTv -t 5650", {u"r"}},
        {u"-v: -t 1", {u"v"}},
        {u"-v -t", {u"v"}},
        {u"-r --community", {u"r"}},
        {u"--e x -t 1", {}},
        {u"--bogus -t 1", {}},
        {u"--help=x -t 1", {}},
        {u"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(optionsOf(c.line), c.options) << std::string(c.line.begin(), c.line.end());
    }
}

TEST(EdgeArgumentsTest, TheKeyLeavesTheOptionsAndTheRestReadsAsBefore) {
    const struct {
        std::u16string_view extra;
        std::u16string_view options;
        std::u16string_view key;
    } cases[] = {
        {u"-k secret -r", u"-r", u"secret"},
        {u"-r -ksecret", u"-r", u"secret"},
        {u"-vk secret -t 5650", u"-v -t 5650", u"secret"},
        {u"-rvksecret", u"-rv", u"secret"},
        {u"-k \"two words\" -m \"a b\"", u"-m \"a b\"", u"two words"},
        {u"-k first -k second", u"", u"second"},
        {u"-k \"\" -r", u"-r", u""},
        // Without a -k the options stay as written, blanks and quotes and all.
        {u"-r   -m  \"x\"", u"-r   -m  \"x\"", u""},
        // Words that are no options stay, and the reading goes on past them.
        {u"-r stray -k secret", u"-r stray", u"secret"},
        {u"stray -k secret -v", u"stray -v", u"secret"},
        // A -k the edge does not read as its key stays where it is.
        {u"-t -k -r", u"-t -k -r", u""},
        {u"-k", u"-k", u""},
        {u"-T 1 -k secret", u"-T 1 -k secret", u""},
        {u"-k first --bogus -k second", u"--bogus -k second", u"first"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.extra.begin(), c.extra.end()));
        const EdgeKeySplit split = takeEdgeKey(c.extra);
        EXPECT_EQ(split.options, c.options);
        EXPECT_EQ(split.key, c.key);
        // What is left reads as the whole did, but for the key.
        std::vector<std::u16string> expected;
        for (const std::u16string& option : optionsOf(c.extra)) {
            if (!option.starts_with(u"k=")) {
                expected.push_back(option);
            }
        }
        EXPECT_EQ(optionsOf(split.options), expected);
    }
}

}  // namespace
}  // namespace vextral
