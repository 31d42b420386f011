#pragma once

// Command lines and the arguments Windows' CommandLineToArgvW makes of them: the native tests
// hold the edge's split to this table, and a Windows test holds the table to the system.

#include <string>
#include <string_view>
#include <vector>

namespace vextral {

struct EdgeArgumentLine {
    std::u16string_view text;
    std::vector<std::u16string> words;
};

inline const EdgeArgumentLine kEdgeArgumentLines[] = {
    {u"-r -t 5650", {u"-r", u"-t", u"5650"}},
    {u"  \t-r\t\t-v  ", {u"-r", u"-v"}},
    {u"-m \"a b\" c", {u"-m", u"a b", u"c"}},
    {u"x\"a b\"y", {u"xa by"}},
    {u"\"\" x", {u"", u"x"}},
    {u"a\\b c\\\\d", {u"a\\b", u"c\\\\d"}},
    {u"a\\\"b", {u"a\"b"}},
    {u"a\\\\\"b c\"", {u"a\\b c"}},
    {u"a\\\\\\\"b", {u"a\\\"b"}},
    {u"\"a\\\\\" b", {u"a\\", u"b"}},
    {u"\"a\"\"b\" c", {u"a\"b c"}},
    {u"\"a\"\"\"b\" c", {u"a\"b", u"c"}},
    {u"a\"\"\"b", {u"a\"b"}},
    {u"\"unclosed x", {u"unclosed x"}},
    {u"-k \"\u5BC6 \u94A5\"", {u"-k", u"\u5BC6 \u94A5"}},
    {u"", {}},
};

}  // namespace vextral
