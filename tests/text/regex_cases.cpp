/*
 * Supplies a table of regular-expression searches, and turns the outcome of a search into one
 * string so that results can be compared as text. The table is put together on the first call of
 * regexCases(): fixtures are read, row() makes the entries, withOptions() and onWine() wrap those
 * that need other flags or a remark about Wine, and a last pass completes the entries with an
 * invalid pattern. Expected strings follow the output of describeMatches() character for
 * character, so a change to that output has to be carried into the table and into the Wine
 * comparison, which builds the same form itself.
 */
#include "regex_cases.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace vextral::testing {

// Matches and groups are numbered from 1. For example, "(a)|(b)" on "b" gives "1[b||b@0]": one
// match, an empty first group, the second group, and the start of the whole match. A group that
// did not take part looks the same as one that matched an empty text, and the starts of groups are
// not shown.
std::string describeMatches(const RegexObject& regex, bool searched) {
    // The flag is the return value of search(). A failed search also reports zero matches, so
    // without the flag an invalid pattern would read "0", like a valid one that found nothing.
    if (!searched)
        return "invalid";
    std::ostringstream out;
    out << regex.matchCount();
    for (int m = 1; m <= regex.matchCount(); ++m) {
        int position = -1;
        // Texts go in unescaped, so "a]" on "xa]" gives "1[a]@1]": fit for comparing, not for
        // parsing back. The call also fills in position, which is written after the groups.
        out << '[' << regex.matchText(m, &position);
        for (int g = 1; g <= regex.groupCount(); ++g)
            out << '|' << regex.groupText(m, g);
        out << '@' << position << ']';
    }
    return out.str();
}

namespace {

// Has to stay equal to kTracePattern in launcher_patterns.h, as the next two do to kAddressPattern
// and kGuidPattern. The fourth group begins right after the year and so keeps the space before the
// time, which is why replacements write "$1$4" with nothing between.
const char kTrace[] = "(.+?)/(.+?)/([0-9]{4})(.+?) \\[(.+?):(.+?)]";
const char kAddress[] = "Local.+?IP.+?([0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3})";
const char kGuid[] =
    "(\\{[A-Fa-f0-9]{8}-[A-Fa-f0-9]{4}-[A-Fa-f0-9]{4}-[A-Fa-f0-9]{4}-[A-Fa-f0-9]{12}\\})";
// Relies on multi-line anchors. In "a\r\n\r\nb" it takes the LF at 2, which has a CR after it, and
// the CR at 3, which opens a line; the CR at 1 and the LF at 4 remain and form one line break. A
// single CR LF between two words offers neither, so it stays.
const char kBlankLines[] = "(?:^\\r|\\n$)";
// The optional non-word character takes an opening quote, as in charset="UTF-8", and matches
// nothing in charset=gb2312. The hyphen comes first in its class so that it is literal.
const char kCharset[] = "<meta.+?charset=[^\\w]?([-\\w]+)";

// A row with nullopt for matches is judged only by the comparison with the system's engine.
// Without replaced, the replacement is still run and compared there.
RegexCase row(std::string name, std::string pattern, std::string subject,
              std::optional<std::string> matches, std::string replacement = "<$&>",
              std::optional<std::string> replaced = std::nullopt) {
    RegexCase c;
    c.name = std::move(name);
    c.pattern = std::move(pattern);
    c.subject = std::move(subject);
    c.expectedMatches = std::move(matches);
    c.replacement = std::move(replacement);
    c.expectedReplaced = std::move(replaced);
    return c;
}

// Sets all three flags at once, so a call has to repeat the defaults it wants to keep: false,
// true, true. Working by value lets it wrap row() inside the table.
RegexCase withOptions(RegexCase c, bool caseSensitive, bool multiLine, bool global) {
    c.caseSensitive = caseSensitive;
    c.multiLine = multiLine;
    c.global = global;
    return c;
}

// Differs and Hangs both need a row with expected matches: the comparison asserts that they are
// present and checks RegexObject against them instead of against Wine.
RegexCase onWine(RegexCase c, WineNote note, std::string what) {
    c.wine = note;
    c.wineNote = std::move(what);
    return c;
}

std::vector<RegexCase> buildCases() {
    const std::string dhcp = toCrLf(readFixture("n2n-3.0/linux-edge-register-dhcp.txt"));
    const std::string staticRun = toCrLf(readFixture("n2n-3.0/linux-edge-register-static.txt"));
    const std::string noTap = readFixture("n2n-3.0/win-edge-no-tap-static.txt");
    const std::string help = readFixture("n2n-3.0/win-edge-help.txt");
    // One GUID in upper case and one in lower case, added to a help text that has no match of its
    // own.
    const std::string helpWithAdapters =
        help +
        " {3F5A2C1D-8B7E-4A6F-9C0D-1E2F3A4B5C6D} - 以太网 2\r\n"
        " {a1b2c3d4-e5f6-4789-abcd-ef0123456789} - Vextral TAP\r\n";
    const std::string traceLine =
        "16/Dec/2026 10:12:36 [edge_utils.c:3774] adding supernode = 127.0.0.1:7654";
    // The match starts at "local", byte 43: 21 bytes of date and time, 14 of "[edge.c:1231] " and
    // 8 of "created ".
    const std::string addressLine =
        "16/Dec/2026 10:12:36 [edge.c:1231] created local tap device IP: 10.135.89.187, Mask: "
        "255.255.255.0, MAC: 96:71:34:71:BA:BC";
    const std::string html =
        "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<META http-equiv=\"Content-Type\" "
        "content=\"text/html; charset=gb2312\">\r\n<title>服务器列表</title>\r\n</head>\r\n"
        "<body>notfound</body>\r\n</html>\r\n";

    // Starts count bytes, two for a Chinese character: "a" in "中a文a" is found at 2 and 5. After an
    // empty match the search moves on by one, so "x*" on "abc" matches at 0, 1, 2 and 3, the end
    // included. A group set in one round of a loop is cleared by the next, hence "1[ab|@0]" for
    // "(?:(a)|b)+" on "ab". "$10" means group 10 when the pattern has that many groups, so "$10$1"
    // gives "ja".
    std::vector<RegexCase> cases = {
        // The launcher's patterns on the texts it gives them.
        row("group name whole", "(\\w+)", "Team_01", "1[Team_01|Team_01@0]", "<$1>", "<Team_01>"),
        row("group name cut at a hyphen", "(\\w+)", "my-group", "2[my|my@0][group|group@3]", "<$1>",
            "<my>-<group>"),
        row("group name in Chinese", "(\\w+)", "小组名称", "0", "<$1>", "小组名称"),
        row("assigned address in a line", kAddress, addressLine,
            "1[local tap device IP: 10.135.89.187|10.135.89.187@43]", "$1",
            "16/Dec/2026 10:12:36 [edge.c:1231] created 10.135.89.187, Mask: 255.255.255.0, MAC: "
            "96:71:34:71:BA:BC"),
        row("assigned address, DHCP run", kAddress, dhcp, std::nullopt, "[$1]"),
        row("assigned address, fixed address run", kAddress, staticRun, std::nullopt, "[$1]"),
        row("trace line rewritten", kTrace, traceLine,
            "1[16/Dec/2026 10:12:36 [edge_utils.c:3774]|16|Dec|2026| 10:12:36|edge_utils.c|3774@0]",
            "[$3-12-$1$4]", "[2026-12-16 10:12:36] adding supernode = 127.0.0.1:7654"),
        row("trace line with a source folder and CR", kTrace,
            "16/Dec/2026 10:18:34 [src/edge.c:1085] starting n2n edge 3.0.0\r",
            "1[16/Dec/2026 10:18:34 [src/edge.c:1085]|16|Dec|2026| 10:18:34|src/edge.c|1085@0]",
            "[$3-12-$1$4]", "[2026-12-16 10:18:34] starting n2n edge 3.0.0\r"),
        row("not a trace line", kTrace, "No Windows tap devices found, did you run tapinstall.exe?",
            "0", "[$3-12-$1$4]", "No Windows tap devices found, did you run tapinstall.exe?"),
        row("trace pattern over a whole output", kTrace, dhcp, std::nullopt, "[$3-12-$1$4]"),
        row("trace pattern over a Windows output", kTrace, noTap, std::nullopt, "[$3-12-$1$4]"),
        row("no adapter in the help", kGuid, help, "0", "<$1>", help),
        row("adapters in the help", kGuid, helpWithAdapters, std::nullopt, "<$1>"),
        row("adapter line", kGuid, " {3F5A2C1D-8B7E-4A6F-9C0D-1E2F3A4B5C6D} - 以太网 2",
            "1[{3F5A2C1D-8B7E-4A6F-9C0D-1E2F3A4B5C6D}|{3F5A2C1D-8B7E-4A6F-9C0D-1E2F3A4B5C6D}@1]",
            "$1", " {3F5A2C1D-8B7E-4A6F-9C0D-1E2F3A4B5C6D} - 以太网 2"),
        row("GUID one digit short", kGuid, "{3F5A2C1D-8B7E-4A6F-9C0D-1E2F3A4B5C6}", "0"),
        row("meta charset", kCharset, html, std::nullopt, "$1"),
        row("meta charset, short form", kCharset, "<meta charset=\"UTF-8\"><title>x</title>",
            "1[<meta charset=\"UTF-8|UTF-8@0]", "$1", "UTF-8\"><title>x</title>"),
        row("blank lines between words", kBlankLines, "a\r\n\r\nb", "2[\n@2][\r@3]", "", "a\r\nb"),
        row("single line breaks stay", kBlankLines, "a\r\nb\r\nc", "0", "", "a\r\nb\r\nc"),
        row("runs of blank lines", kBlankLines, "\r\nx\r\n\r\n\r\ny\r\n\n", std::nullopt, ""),
        row("multi-line edit text", kBlankLines,
            "sn1.example.net:7654\r\n\r\n\r\nsn2.example.net:7777\r\n\r\n-S1\r\n", std::nullopt,
            ""),

        // Dialect corners.
        row("lazy plus", "<.+?>", "<a><b>", "2[<a>@0][<b>@3]"),
        row("greedy plus", "<.+>", "<a><b>", "1[<a><b>@0]"),
        row("lazy star before a literal", "a.*?c", "abcbc", "1[abc@0]"),
        row("lazy count", "\\d{2,4}?", "123456", "3[12@0][34@2][56@4]"),
        row("greedy count", "\\d{2,4}", "123456", "2[1234@0][56@4]"),
        row("exact count of a group", "(ab){2}", "abababab", "2[abab|ab@0][abab|ab@4]"),
        row("bounded count of a group", "(?:ab){1,2}c", "ababcabc", "2[ababc@0][abc@5]"),
        row("lazy group", "(a|b)+?c", "abac", "1[abac|a@0]"),
        onWine(row("dot matches CR", "a.b", "a\rb", "1[a\rb@0]"), WineNote::Differs,
               "Wine's \".\" does not match CR"),
        row("dot does not match LF", "a.b", "a\nb", "0"),
        onWine(row("dot run stops at LF only", ".+", "ab\rcd\nef", "2[ab\rcd@0][ef@6]"),
               WineNote::Differs, "Wine's \".\" stops at CR as well"),
        row("caret after CR", "^b", "a\rb", "1[b@2]"),
        row("caret after LF", "^b", "a\nb", "1[b@2]"),
        row("dollar before CR", "a$", "a\rb", "1[a@0]"),
        row("dollar before LF", "a$", "a\nb", "1[a@0]"),
        withOptions(row("caret without multi-line", "^b", "a\rb", "0"), false, false, true),
        withOptions(row("dollar without multi-line", "a$", "a\nba", "1[a@3]"), false, false, true),
        row("line starts in CR LF text", "^\\w", "ab\r\ncd\r\nef", "3[a@0][c@4][e@8]"),
        row("line ends in CR LF text", "\\w$", "ab\r\ncd\r\nef", "3[b@1][d@5][f@9]"),
        onWine(
            row("empty matches move on by one", "x*", "abc", "4[@0][@1][@2][@3]", "-", "-a-b-c-"),
            WineNote::Hangs, "Execute never returns"),
        onWine(
            row("empty and non-empty matches", "a*", "baac", "4[@0][aa@1][@3][@4]", "-", "-b--c-"),
            WineNote::Hangs, "Execute never returns"),
        onWine(row("caret alone in CR LF text", "^", "a\r\nb", "3[@0][@2][@3]", ">", ">a\r>\n>b"),
               WineNote::Hangs, "Execute never returns"),
        onWine(row("word boundaries", "\\b", "ab cd", "4[@0][@2][@3][@5]", "|", "|ab| |cd|"),
               WineNote::Hangs, "Execute never returns"),
        withOptions(row("empty match, not global", "x*", "abc", "1[@0]", "-", "-abc"), false, true,
                    false),
        row("closing bracket outside a class", "a]", "xa]", "1[a]@1]"),
        row("closing brace outside a count", "a}", "a}", "1[a}@0]"),
        row("brace that starts no count", "a{", "a{1", "1[a{@0]"),
        row("brace with a letter", "a{x}", "a{x}", "1[a{x}@0]"),
        row("brace with an open count", "a{1", "a{1", "1[a{1@0]"),
        row("brace alone", "{", "{}", "1[{@0]"),
        row("escaped brackets and braces", "\\[\\{\\}\\]", "[{}]", "1[[{}]@0]"),
        row("hex and Unicode escapes", "\\x41\\u0042", "zAB", "1[AB@1]"),
        row("escaped slash, dot, backslash", "\\/\\.\\\\", "a/.\\b", "1[/.\\@1]"),
        row("control escapes", "\\t\\r\\n", "x\t\r\n", "1[\t\r\n@1]"),
        row("range class", "[a-c]+", "xabcd", "1[abc@1]"),
        row("negated class", "[^a-c]+", "abxyc", "1[xy@2]"),
        row("class escapes inside a class", "[\\d.]+", "v1.2.3", "1[1.2.3@1]"),
        row("hyphen at the ends of a class", "[-a]+[b-]+", "-a-b-", "1[-a-b-@0]"),
        row("bracket escaped in a class", "[\\]x]+", "a]x]", "1[]x]@1]"),
        row("word characters are ASCII", "\\w+", "ab中文cd", "2[ab@0][cd@6]"),
        row("non-word characters", "\\W+", "ab中文cd", "1[中文@2]"),
        row("digits and spaces", "\\d\\s\\D\\s\\S", "1 a\tb", "1[1 a\tb@0]", "<$&>", "<1 a\tb>"),
        row("word boundary", "\\bis\\b", "this is", "1[is@5]"),
        row("not a word boundary", "\\Bis", "this is", "1[is@2]"),
        withOptions(row("case-sensitive", "abc", "ABC abc", "1[abc@4]"), true, true, true),
        row("ignoring case", "abc", "ABC abc", "2[ABC@0][abc@4]"),
        row("class ignoring case", "[a-c]+", "xABCd", "1[ABC@1]"),
        onWine(row("Greek and Cyrillic ignoring case", "αд", "ΑД", "1[ΑД@0]"), WineNote::Differs,
               "Wine folds only ASCII letters"),
        onWine(row("full-width letters ignoring case", "ａｂ", "ＡＢ", "1[ＡＢ@0]"),
               WineNote::Differs, "Wine folds only ASCII letters"),
        row("negated class ignoring case", "[^a]", "Ab", "1[b@1]"),
        onWine(row("group inside a look-ahead", "(?=(\\w+))\\w", "ab", "2[a|ab@0][b|b@1]"),
               WineNote::Differs, "Wine's SubMatches of a group inside a look-ahead are garbage"),
        row("captures of an earlier iteration", "(?:(a)|b)+", "ab", "1[ab|@0]"),
        row("group that repeats empty", "(a*)*b", "b", "1[b|@0]"),
        row("back-reference before its group", "\\1(a)", "aa", "2[a|a@0][a|a@1]"),
        row("leftmost alternatives", "(a|ab)(c|bcd)(d*)", "abcd", "1[abcd|a|bcd|@0]"),
        row("lazy optional", "a??b", "ab", "1[ab@0]"),
        row("exact count", "x{2}", "xxx", "1[xx@0]"),
        row("brace without a lower count", "a{,2}", "a{,2}", "1[a{,2}@0]"),
        row("empty class", "[]a]", "]a", "0"),
        row("octal escape", "\\101", "zA", "1[A@1]"),
        row("backspace in a class", "[\\b]", "a\bb", "1[\b@1]"),
        row("incomplete hex escape", "\\x4g", "x4g", "1[x4g@0]"),
        row("control letter escape", "\\cJ", "a\nb", "1[\n@1]"),
        onWine(row("full-width space is not white space", "\\s", "a　b", "0"), WineNote::Differs,
               "Wine's \"\\s\" also matches Unicode spaces such as U+3000"),
        withOptions(row("dollar before a final CR without multi-line", "a$", "a\r", "0"), false,
                    false, true),
        row("back-reference", "(\\w)\\1", "hello", "1[ll|l@2]"),
        row("back-reference ignoring case", "(a)\\1", "aA", "1[aA|a@0]"),
        row("first alternative wins", "cat|category", "category", "1[cat@0]"),
        row("group that did not take part", "(a)|(b)", "b", "1[b||b@0]", "[$1|$2]", "[|b]"),
        row("look-ahead", "a(?=b)", "ab ac", "1[a@0]"),
        row("negative look-ahead", "a(?!b)", "ab ac", "1[a@3]"),
        row("non-capturing group", "(?:a|b)(c)", "bc", "1[bc|c@0]"),
        row("nested groups", "((a)(b))", "ab", "1[ab|ab|a|b@0]"),
        row("optional group", "a(b)?c", "ac", "1[ac|@0]"),
        row("replacement specials", "b", "abc", "1[b@1]", "[$&|$`|$'|$$|$1|$]", "a[b|a|c|$|$1|$]c"),
        row("two-digit group reference", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "abcdefghij",
            "1[abcdefghij|a|b|c|d|e|f|g|h|i|j@0]", "$10$1", "ja"),
        row("Chinese replacement, ASCII subject", "(\\d)", "x12", "2[1|1@1][2|2@2]", "<$1号>",
            "x<1号><2号>"),
        row("Chinese replacement and subject", "(\\d)", "号12", "2[1|1@2][2|2@3]", "<$1号>",
            "号<1号><2号>"),
        row("wraps every digit", "(\\d)", "x12", "2[1|1@1][2|2@2]", "<$1>", "x<1><2>"),
        withOptions(row("first match only", "(\\d)", "x12", "1[1|1@1]", "<$1>", "x<1>2"), false,
                    true, false),
        row("Chinese subject positions", "a", "中a文a", "2[a@2][a@5]"),
        row("group positions", "(\\d)-(\\d)", "x1-1", "1[1-1|1|1@1]"),

        // Invalid patterns.
        row("unbalanced opening parenthesis", "(abc", "abc", "invalid"),
        row("unbalanced closing parenthesis", "abc)", "abc", "invalid"),
        row("nothing to repeat", "*a", "a", "invalid"),
        row("quantifier after a quantifier", "a**", "a", "invalid"),
        row("count on nothing", "{2}", "a", "invalid"),
        row("reversed range", "[z-a]", "a", "invalid"),
        row("reversed count", "a{2,1}", "a", "invalid"),
        row("unterminated class", "[abc", "a", "invalid"),
        row("trailing backslash", "a\\", "a", "invalid"),
        row("unknown group kind", "(?<n>a)", "a", "invalid"),
    };
    // replaceAll() returns an empty text after a failed search, so that is filled in here for
    // every invalid row. Their wine field stays Same: they are still run on Wine, which has to
    // report "invalid" too.
    for (RegexCase& c : cases) {
        if (c.expectedMatches == "invalid") {
            c.expectedReplaced = "";
            c.wineNote = "Wine raises E_FAIL";  // an error, as on Windows; only its number differs
        }
    }
    return cases;
}

}  // namespace

// The local static is built once, even if several threads call, and lives until the program ends,
// so the reference stays valid. Fixtures are read only when the table is first asked for, not at
// start-up.
const std::vector<RegexCase>& regexCases() {
    static const std::vector<RegexCase> cases = buildCases();
    return cases;
}

}  // namespace vextral::testing
