#include "edge/process/edge_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edge/process/edge_arguments.h"

namespace vextral {
namespace {

struct ArgumentCase {
    std::u16string text;
    std::u16string argument;
};

// Each text comes back whole from the CommandLineToArgvW split of its argument: blanks inside
// the quotes, \" for a quote, backslashes doubled only where a quote follows them.
TEST(EdgeCommandLineTest, TheServerIsOneArgumentByTheWindowsSplittingRules) {
    const ArgumentCase cases[] = {
        {u"sn.example.com:7777", u"sn.example.com:7777"},
        {u"C:\\dir\\x:1", u"C:\\dir\\x:1"},  // backslashes without a quote stay
        {u"my host:7777", u"\"my host:7777\""},
        {u"tab\there:1", u"\"tab\there:1\""},
        {u"a\"b:1", u"\"a\\\"b:1\""},
        {u"a\\\"b c", u"\"a\\\\\\\"b c\""},  // a\"b c: the backslash doubled, the quote escaped
        {u"x y\\", u"\"x y\\\\\""},          // a final backslash before the closing quote
        {u"x\\\\ y", u"\"x\\\\ y\""},        // backslashes before a blank stay as they are
        {u"", u"\"\""},                      // an empty text is still one argument
    };
    for (const ArgumentCase& c : cases) {
        EXPECT_EQ(commandLineArgument(c.text), c.argument);
    }
}

TEST(EdgeCommandLineTest, OptionsInTheirOrderWithTheServerQuoted) {
    EdgeRunOptions options;
    options.server = "my \"host\":7777";
    options.groupName = "abc_123";
    options.address = "10.0.0.5/24";
    options.relayOnly = true;
    options.managementPassword = "Pw7q";
    options.extraParams = "-r -v";
    // The launcher's password before the extra options, which may hold one the edge stops at.
    EXPECT_EQ(edgeOptions(options),
              u" -x 1 -l \"my \\\"host\\\":7777\" -c abc_123 -a 10.0.0.5/24 "
              u"-S1 --management-password Pw7q -r -v");

    options.address.reset();
    options.relayOnly = false;
    options.managementPassword.reset();
    options.extraParams.clear();
    options.server = "sn:1";
    EXPECT_EQ(edgeOptions(options), u" -x 1 -l sn:1 -c abc_123");

    // A file of options comes first, and the password stays off the command line.
    options.managementPassword = "Pw7q";
    options.optionsFile = L"C:\\Program Data\\run-1.conf";
    EXPECT_EQ(edgeOptions(options), u" \"C:\\Program Data\\run-1.conf\" -x 1 -l sn:1 -c abc_123");
}

TEST(EdgeCommandLineTest, ADoubleByteCharacterWithABackslashByteStaysWhole) {
    EdgeRunOptions options;
    // 0x95 0x5C is one GBK character (U+661E) whose second byte is a backslash.
    options.server = "\x95\x5C\" x:1";
    options.groupName = "g";
    const std::u16string line = edgeOptions(options);
    // The character is one UTF-16 unit: the backslash byte is not doubled.
    EXPECT_EQ(line, u" -x 1 -l \"\u661E\\\" x:1\" -c g");
}

// What the launcher builds is what the edge reads back: the words of the built command line,
// split by the system's rules, are the texts given and the extra options' own words.
TEST(EdgeCommandLineTest, TheEdgeReadsBackTheWordsTheLauncherWrote) {
    struct Case {
        std::string server;
        std::string extraParams;
        std::vector<std::u16string> words;  // after "-x 1"
    };
    const Case cases[] = {
        {"sn:1", "", {u"-l", u"sn:1", u"-c", u"g"}},
        {"my \"host\":7777", "-r -v", {u"-l", u"my \"host\":7777", u"-c", u"g", u"-r", u"-v"}},
        {"x y\\\\", "-d \"TAP 2\"", {u"-l", u"x y\\\\", u"-c", u"g", u"-d", u"TAP 2"}},
        {"a\\\"b c",
         "-I \"p w\\\"d\"  -E",
         {u"-l", u"a\\\"b c", u"-c", u"g", u"-I", u"p w\"d", u"-E"}},
        {"", "-d C:\\\\TAP\\\\", {u"-l", u"", u"-c", u"g", u"-d", u"C:\\\\TAP\\\\"}},
    };
    for (const Case& c : cases) {
        EdgeRunOptions options;
        options.server = c.server;
        options.groupName = "g";
        options.extraParams = c.extraParams;
        std::vector<std::u16string> words = {u"-x", u"1"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(splitEdgeArguments(edgeOptions(options)), words) << c.server;
    }
}

}  // namespace
}  // namespace vextral
