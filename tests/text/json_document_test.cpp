/*
 * Pins down how a JSON document is parsed, addressed by text paths, changed and written back. Most
 * tests run a table of cases: they parse a text, apply an operation at a path such as a.b[1].c,
 * and compare the plain text of a value or the compact JSON of the document. Reading an absent
 * place gives empty text, zero or a null or unknown kind, whereas a change that cannot be made
 * returns false. Texts pass in and out as GBK while the tree holds Unicode, so backslashes and
 * invalid bytes get tests of their own.
 */
#include "text/json_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "text/gbk.h"
#include "text/json_number_text.h"
#include "text/json_value.h"
#include "text/json_writer.h"

namespace vextral {
namespace {

// What the peer endpoint of a supernode answers (shortened).
const char* const peersReply =
    R"([{"mode":"pSp","ip4addr":"10.0.0.2","purgeable":1,"local":0,"macaddr":"02:AB:CD:00:00:02",)"
    R"("sockaddr":"192.0.2.10:50000","desc":"办公室","last_seen":1700000000},)"
    R"({"mode":"sn","ip4addr":"10.0.0.3","purgeable":1,"local":0,"macaddr":"02:AB:CD:00:00:03",)"
    R"("sockaddr":"198.51.100.7:41000","desc":"home-pc","last_seen":1700000123}])";

// Builds the starting document of most tests. It uses EXPECT because ASSERT cannot return from a
// function with a result; after a failed parse the caller therefore goes on with a null root. A
// text of just null would be reported here too, since parse returns false for it.
JsonDocument parsed(const std::string& text) {
    JsonDocument document;
    EXPECT_TRUE(document.parse(text)) << text;
    return document;
}

TEST(JsonDocument, NewDocumentIsAnEmptyObject) {
    JsonDocument document;
    EXPECT_EQ(document.toText(), "{}");
    EXPECT_EQ(document.kindOf(), jsonKindObject);
    EXPECT_TRUE(document.exists());
    // An object has no plain text of its own and gives the fixed text that JavaScript would; its
    // JSON form comes from toText.
    EXPECT_EQ(document.getText(), "[object Object]");
}

TEST(JsonDocument, ReadsThePathsTheLauncherUses) {
    JsonDocument peers = parsed(peersReply);
    EXPECT_EQ(peers.itemCount(), 2);
    EXPECT_EQ(peers.itemCount(""), 2);
    struct Case {
        const char* path;
        const char* text;
    };
    // Items past the end and missing members read as empty text, so a caller can ask for [2].desc
    // in a list of two without checking the count first. A leading da stands for the root, which
    // makes da[1].ip4addr the same place as [1].ip4addr.
    const Case cases[] = {
        {"[0].ip4addr", "10.0.0.2"},
        {"[0].macaddr", "02:AB:CD:00:00:02"},
        {"[0].sockaddr", "192.0.2.10:50000"},
        {"[0].desc", "办公室"},
        {"[0].last_seen", "1700000000"},
        {"[1].desc", "home-pc"},
        {"[1].last_seen", "1700000123"},
        {"[2].desc", ""},
        {"[2].ip4addr", ""},
        {"da[1].ip4addr", "10.0.0.3"},
        {"[0].missing", ""},
        {"[0]", "[object Object]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(peers.getText(c.path), c.text) << c.path;

    JsonDocument servers = parsed(R"([{"server":"sn1.example.net","port":7654},)"
                                  R"({"server":"sn2.example.net","port":"10090"}])");
    // The two ports differ in type, a number in the first item and a string in the second, yet
    // both read as plain digits.
    EXPECT_EQ(servers.getText("[0].server"), "sn1.example.net");
    EXPECT_EQ(servers.getText("[0].port"), "7654");
    EXPECT_EQ(servers.getText("[1].port"), "10090");

    JsonDocument version =
        parsed(R"([{"ver":"1.2.0","url":"https://example.net/d","content":"修复\r\n改进"}])");
    EXPECT_EQ(version.getText("[0].ver"), "1.2.0");
    EXPECT_EQ(version.getText("[0].url"), "https://example.net/d");
    EXPECT_EQ(version.getText("[0].content"), "修复\r\n改进");
}

TEST(JsonDocument, ResolvesPaths) {
    // The member da has the same name as the path prefix for the root, which makes the order of
    // lookup visible. In da.a.b[1].c the prefix is the root and a is found there. The root has no
    // x, so da.x is read a second time with da as a member and finds inner.
    JsonDocument document = parsed(
        R"({"a":{"b":[10,{"c":"deep"}]},"da":{"x":"inner"},"名称":"值","n":null,"7":"seven"})");
    struct Case {
        const char* path;
        int kind;
        const char* text;
    };
    // The kind tells two sorts of absence apart. It is null when every step but the last could be
    // followed, as for a.b[2], and unknown when the path breaks off earlier or is malformed, as
    // for a.b[5].c. A member that really holds null gives the same kind as a missing one.
    const Case cases[] = {
        {"", jsonKindObject, "[object Object]"},
        {"a", jsonKindObject, "[object Object]"},
        {"a.b", jsonKindArray, "10,[object Object]"},
        {"a.b[0]", jsonKindNumber, "10"},
        {"a.b[1].c", jsonKindString, "deep"},
        {"da.a.b[1].c", jsonKindString, "deep"},  // from the root as written
        {"da", jsonKindObject, "[object Object]"},
        {"da.x", jsonKindString, "inner"},  // "da.x" names nothing from the root: read as da.da.x
        {"名称", jsonKindString, "值"},
        {"[7]", jsonKindString, "seven"},  // an index step on an object names that member
        {"n", jsonKindNull, ""},
        {"missing", jsonKindNull, ""},  // the last step names nothing
        {"a.b[2]", jsonKindNull, ""},   // past the end
        // Indexes past 32 bits name nothing, in a 32-bit build too (no wrap onto item 0 or "7").
        {"a.b[4294967296]", jsonKindNull, ""},
        {"[4294967303]", jsonKindNull, ""},
        {"a.b.length", jsonKindNull, ""},    // arrays have no members
        {"a.b[1].c.d", jsonKindNull, ""},    // nothing is taken from a string
        {"missing.x", jsonKindUnknown, ""},  // an earlier step is missing
        {"n.x", jsonKindUnknown, ""},        // nothing can be followed from null
        {"a.b[5].c", jsonKindUnknown, ""},
        {"a..b", jsonKindUnknown, ""},  // malformed paths cannot be followed
        {"a.b[x]", jsonKindUnknown, ""},
        {"a.b[1", jsonKindUnknown, ""},
        {"a b", jsonKindUnknown, ""},
        {"a.b[-1]", jsonKindUnknown, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(document.kindOf(c.path), c.kind) << c.path;
        EXPECT_EQ(document.getText(c.path), c.text) << c.path;
        // A stored null does not count as existing, so exists cannot tell n from missing in this
        // document.
        const bool named = c.kind != jsonKindNull && c.kind != jsonKindUnknown;
        EXPECT_EQ(document.exists(c.path), named) << c.path;
    }
}

TEST(JsonDocument, GivesTheTextFormsOfValues) {
    JsonDocument document =
        parsed(R"({"whole":500,"half":0.5,"big":1e21,"yes":true,"no":false,)"
               R"("object":{"a":1},"pair":[1,2],"nested":[1,[2,[3,null]],null,{},[]],)"
               R"("text":"连接 ok","nothing":null,"empty":[],"neg":-12.25})");
    struct Case {
        const char* path;
        const char* text;
        const char* json;
    };
    // Plain text joins array items with commas at every level and writes null and empty arrays as
    // nothing. For nested, the inner [3,null] gives "3,", its parent gives "2,3,", and the outer
    // join adds an empty text for null, the object's fixed text and an empty text for the last
    // array, which explains the run of three commas and the one at the end.
    const Case cases[] = {
        {"whole", "500", "500"},
        {"half", "0.5", "0.5"},
        {"big", "1e+21", "1e+21"},
        {"yes", "true", "true"},
        {"no", "false", "false"},
        {"object", "[object Object]", R"({"a":1})"},
        {"pair", "1,2", "[1,2]"},
        {"nested", "1,2,3,,,[object Object],", "[1,[2,[3,null]],null,{},[]]"},
        {"text", "连接 ok", R"("连接 ok")"},
        {"nothing", "", "null"},
        {"empty", "", "[]"},
        {"neg", "-12.25", "-12.25"},
        {"absent", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(document.getText(c.path), c.text) << c.path;
        // With true as second argument getText gives JSON and has to agree with toTextAt. A stored
        // null is then the word null, while an absent path stays empty, so the two can be told
        // apart here.
        EXPECT_EQ(document.getText(c.path, true), c.json) << c.path;
        EXPECT_EQ(document.toTextAt(c.path), c.json) << c.path;
    }
}

TEST(JsonNumberText, FollowsJavaScript) {
    struct Case {
        double value;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The cases sit on both sides of the points where the notation changes: 1e20 is written out in
    // full and 1e21 gets an exponent, 1e-6 is a plain fraction and 1e-7 gets an exponent. Where
    // the shortest digits run out before the decimal point, zeros fill the rest, as in
    // 123456789012345680000. Negative zero loses its sign.
    const Case cases[] = {
        {500, "500"},
        {0.5, "0.5"},
        {1e21, "1e+21"},
        {1e20, "100000000000000000000"},
        {123456789012345680000.0, "123456789012345680000"},
        {1.5e-7, "1.5e-7"},
        {1e-7, "1e-7"},
        {1e-6, "0.000001"},
        {0.000123, "0.000123"},
        {123.456, "123.456"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-1.5, "-1.5"},
        {-0.0, "0"},
        {0.0, "0"},
        {9007199254740992.0, "9007199254740992"},
        {1.23e-18, "1.23e-18"},
        {2.5e+25, "2.5e+25"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {std::nan(""), "NaN"},
        {inf, "Infinity"},
        {-inf, "-Infinity"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(json::javaScriptNumberText(c.value), c.text) << c.text;
        JsonDocument document;
        ASSERT_TRUE(document.setNumber("n", c.value));
        EXPECT_EQ(document.getText("n"), c.text);
        // NaN is unequal to itself, so the right side is false for that case and true for all
        // others. This checks that NaN comes back as NaN without a branch of its own.
        EXPECT_EQ(document.getNumber("n") == c.value, c.value == c.value) << c.text;
        // JSON has no form for NaN or the infinities, so the document writes them as null although
        // getText still names them.
        const bool finite = std::isfinite(c.value);
        EXPECT_EQ(document.toText(), std::string("{\"n\":") + (finite ? c.text : "null") + "}");
    }
}

TEST(JsonNumberText, ReadsBackToTheSameDouble) {
    // Doubles spread over the whole range, from a fixed sequence of bit patterns.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 20000; ++i) {
        // Unsigned arithmetic wraps at 64 bits, so the sequence is well defined and every run
        // tests the same values.
        state = state * 6364136223846793005u + 1442695040888963407u;
        double value;
        std::memcpy(&value, &state, sizeof value);
        // A bit pattern may also stand for an infinity or NaN, which have no digits to read back.
        if (!std::isfinite(value))
            continue;
        const std::string text = json::javaScriptNumberText(value);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value == 0 ? 0.0 : value) << text;
        // No more digits than needed: dropping the last significant digit loses the value.
        const std::size_t e = text.find('e');
        std::string mantissa = text.substr(0, e);
        // Zeros at the end, and a point left bare by them, are not significant digits. They must
        // go first, or the digit dropped below could be a zero whose loss changes nothing.
        while (mantissa.size() > 1 && (mantissa.back() == '0' || mantissa.back() == '.'))
            mantissa.pop_back();
        // Only a mantissa with a fraction and an exponent is shortened: 1.5e-7 becomes 1.e-7,
        // which strtod still reads. Dropping a digit from a whole number such as 123 would change
        // its size instead of its precision. The test for an exponent also keeps the substr call
        // below in range.
        if (mantissa.find('.') != std::string::npos && e != std::string::npos) {
            mantissa.pop_back();
            const std::string shorter = mantissa + text.substr(e);
            EXPECT_NE(std::strtod(shorter.c_str(), nullptr), value) << text;
        }
    }
}

TEST(JsonNumberText, ParsedNumbersAreDoubles) {
    // Each number takes the precision of a double and loses its original spelling. The twenty
    // digits of the first come back as 17 significant digits and zeros, 2E3 becomes 2000, and
    // 1e-400 and -5e-325 are too small for a double and become 0.
    JsonDocument document = parsed(R"([12345678901234567890,-0,1.0,2E3,0.1e1,1e-400,-5e-325])");
    EXPECT_EQ(document.getText(), "12345678901234567000,0,1,2000,1,0,0");
    EXPECT_EQ(document.toText(), "[12345678901234567000,0,1,2000,1,0,0]");
    // The literal is rounded to the same double as the parsed text, so exact comparison is right
    // here.
    EXPECT_EQ(document.getNumber("[0]"), 12345678901234567890.0);
    // Numbers beyond the range of a double are refused by the parser.
    JsonParseError error;
    EXPECT_FALSE(document.parse("[1e400]", &error));
    EXPECT_EQ(error.number, 406);
}

TEST(JsonWriter, EscapesExactlyTheScriptEngineSet) {
    struct Case {
        std::u16string value;
        std::u16string json;
    };
    // Most cases take the characters at the edges of an escaped range together with their
    // neighbours outside it: 0x7e and 0xa0 stay as they are while 0x7f to 0x9f are escaped. The
    // slash is left alone, and short escapes are used only for the five control characters in the
    // second case.
    const Case cases[] = {
        {u"\"\\/", u"\"\\\"\\\\/\""},
        {u"\b\f\n\r\t", u"\"\\b\\f\\n\\r\\t\""},
        {std::u16string(1, u'\0'), u"\"\\u0000\""},
        {u"\x01\x1f\x20", u"\"\\u0001\\u001f \""},
        {u"\x7e\x7f\x80\x9f\xa0", u"\"\x7e\\u007f\\u0080\\u009f\xa0\""},
        {u"\xac\xad\xae", u"\"\xac\\u00ad\xae\""},
        {u"\u05ff\u0600\u0604\u0605", u"\"\u05ff\\u0600\\u0604\u0605\""},
        {u"\u070e\u070f\u0710", u"\"\u070e\\u070f\u0710\""},
        {u"\u17b3\u17b4\u17b5\u17b6", u"\"\u17b3\\u17b4\\u17b5\u17b6\""},
        {u"\u200b\u200c\u200f\u2010", u"\"\u200b\\u200c\\u200f\u2010\""},
        {u"\u2027\u2028\u202f\u2030", u"\"\u2027\\u2028\\u202f\u2030\""},
        {u"\u205f\u2060\u206f\u2070", u"\"\u205f\\u2060\\u206f\u2070\""},
        {u"\ufefe\ufeff\uff00", u"\"\ufefe\\ufeff\uff00\""},
        {u"\uffef\ufff0\ufffd\uffff", u"\"\uffef\\ufff0\\ufffd\\uffff\""},
        {u"连接\u00e9\u2400", u"\"连接\u00e9\u2400\""},
    };
    for (const Case& c : cases) {
        std::u16string text;
        // Values enter the tree as UTF-8.
        std::string utf8;
        // Each unit is encoded by itself, which is right only because no case holds a surrogate; a
        // pair would have to be joined into one code point first. For example, 0x05ff takes the
        // middle branch and becomes the bytes D7 BF.
        for (char16_t unit : c.value) {
            if (unit < 0x80) {
                utf8.push_back(static_cast<char>(unit));
            } else if (unit < 0x800) {
                utf8.push_back(static_cast<char>(0xC0 | (unit >> 6)));
                utf8.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
            } else {
                utf8.push_back(static_cast<char>(0xE0 | (unit >> 12)));
                utf8.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
                utf8.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
            }
        }
        json::writeCompactJson(json::Json(utf8), text);
        EXPECT_EQ(text, c.json) << utf16ToGbk(c.json);
        // Member names are written the same way.
        text.clear();
        // A value of 1 keeps the rest of the object constant, so a difference can come only from
        // the name.
        json::writeCompactJson(json::Json::object({{utf8, 1}}), text);
        EXPECT_EQ(text, u"{" + c.json + u":1}");
    }
}

TEST(JsonDocument, KeepsBackslashesOfStoredTexts) {
    // A stored backslash is held in the tree as the placeholder U+2400. Reading the text turns it
    // back into a backslash, and so does writing JSON, but without doubling it, so the written
    // JSON need not read back as the same text.
    const std::string stored = "C:\\temp\\x 'it' \"q\"\r\nend";
    JsonDocument document;
    ASSERT_TRUE(document.setText("v", stored));
    EXPECT_EQ(document.getText("v"), stored);
    // The backslashes reach the JSON text unescaped; quote and line break are escaped.
    EXPECT_EQ(document.toText(), "{\"v\":\"C:\\temp\\x 'it' \\\"q\\\"\\r\\nend\"}");
    EXPECT_EQ(document.getText("v", true), "\"C:\\temp\\x 'it' \\\"q\\\"\\r\\nend\"");

    // A caller can write escapes of its own into the JSON text this way.
    ASSERT_TRUE(document.setText("u", "\\u8fde"));
    EXPECT_EQ(document.getText("u"), "\\u8fde");
    EXPECT_EQ(document.toTextAt("u"), "\"\\u8fde\"");
    JsonDocument reread = document.subDocument("u");
    EXPECT_EQ(reread.getText(), "连");

    // Backslashes read from JSON text are ordinary characters.
    JsonDocument read = parsed(R"({"p":"C:\\dir"})");
    // A backslash that comes from JSON text is held as itself, not as the placeholder, and is
    // therefore doubled again on writing.
    EXPECT_EQ(read.getText("p"), "C:\\dir");
    EXPECT_EQ(read.toText(), R"({"p":"C:\\dir"})");
    // The placeholder itself, read from JSON text, also comes back as a backslash.
    JsonDocument placeholder = parsed(R"(["a\u2400b"])");
    EXPECT_EQ(placeholder.getText("[0]"), "a\\b");
    EXPECT_EQ(placeholder.toText(), "[\"a\\b\"]");

    // The other setting operations store texts the same way; leafValues leaves the placeholder.
    ASSERT_TRUE(document.addItem("a\\b", "list"));
    // Item 1 does not exist yet; setting it right behind the last item appends it.
    ASSERT_TRUE(document.setItem(1, "list", "c\\d"));
    EXPECT_EQ(document.itemText(0, "list"), "a\\b");
    EXPECT_EQ(document.getText("list"), "a\\b,c\\d");
    EXPECT_EQ(document.toTextAt("list"), "[\"a\\b\",\"c\\d\"]");
    std::vector<std::string> leaves;
    ASSERT_EQ(document.leafValues("list", leaves), 2);
    // The expected text is made from the placeholder by the same GBK conversion, so the test does
    // not depend on what GBK makes of U+2400. The next check makes sure that no backslash was
    // restored.
    EXPECT_EQ(leaves[0], utf16ToGbk(u"a\u2400b"));
    EXPECT_EQ(leaves[0].find('\\'), std::string::npos);
}

TEST(JsonDocument, MergesJsonIntoAnExistingObject) {
    struct Case {
        const char* before;
        const char* path;
        const char* value;
        bool result;
        const char* after;
    };
    // In the first case strings, booleans and null are replaced, objects are merged member by
    // member, arrays are joined to [1,2,3], and the new member c goes to the end. The path itself
    // follows other rules than the members below it: an array or number found directly at the path
    // is replaced, whereas inside a merged object arrays are joined and a number stops the merge.
    const Case cases[] = {
        {R"({"a":"x","b":true,"o":{"k":1},"l":[1],"z":null})", "",
         R"({"a":"y","b":false,"c":3,"o":{"m":2},"l":[2,3],"z":{"q":1}})", true,
         R"({"a":"y","b":false,"o":{"k":1,"m":2},"l":[1,2,3],"z":{"q":1},"c":3})"},
        // A number in the target stops the merge; what came before stays merged.
        {R"({"n":1,"s":"x"})", "", R"({"s":"y","n":2,"t":3})", false, R"({"n":1,"s":"y"})"},
        {R"({"o":{"n":1}})", "", R"({"o":{"n":{"x":1}}})", false, R"({"o":{"n":1}})"},
        // The merge is taken at the path.
        {R"({"cfg":{"a":1}})", "cfg", R"({"b":[true]})", true, R"({"cfg":{"a":1,"b":[true]}})"},
        // An array source merges its items by index.
        {R"({"o":{"0":"a"}})", "o", R"(["b","c"])", true, R"({"o":{"0":"b","1":"c"}})"},
        // Empty value text stands for an empty object.
        {R"({"o":{"a":1}})", "o", "", true, R"({"o":{"a":1}})"},
        {R"({"a":1})", "b", "", true, R"({"a":1,"b":{}})"},
        // Anything but an object at the path is replaced.
        {R"({"a":"text"})", "a", R"({"b":1})", true, R"({"a":{"b":1}})"},
        {R"({"a":[1]})", "a", R"([2])", true, R"({"a":[2]})"},
        {R"({"a":1})", "a", R"("s")", true, R"({"a":"s"})"},
        // Text that is not JSON changes nothing.
        {R"({"a":{"b":1}})", "a", R"({"b":)", false, R"({"a":{"b":1}})"},
        {R"({"a":1})", "b", "nope", false, R"({"a":1})"},
    };
    for (const Case& c : cases) {
        JsonDocument document = parsed(c.before);
        // False does not always mean that nothing changed. A merge stopped by a number keeps the
        // members merged before it, so the document's text is compared for failing cases as well.
        EXPECT_EQ(document.setText(c.path, c.value, true), c.result) << c.before << c.value;
        EXPECT_EQ(document.toText(), c.after) << c.before << " + " << c.value;
    }
}

// Runs the same checks over all the setting operations, so that they keep one common rule for
// paths: the parent has to exist, and only the last step may be new.
TEST(JsonDocument, SettingOperationsCreateOnlyTheLastMember) {
    using Change = bool (*)(JsonDocument&, const char*);
    struct Case {
        const char* name;
        Change change;
        const char* value;  // JSON text of what the change stores
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer. The
    // third text is what must stand at the path afterwards; addItem stores an array around its
    // value because the place was absent or held no array.
    const Case cases[] = {
        {"setText", [](JsonDocument& d, const char* p) { return d.setText(p, "v"); }, R"("v")"},
        {"setText json", [](JsonDocument& d, const char* p) { return d.setText(p, "[1]", true); },
         "[1]"},
        {"setValue", [](JsonDocument& d, const char* p) { return d.setValue(p, R"({"k":1})"); },
         R"({"k":1})"},
        {"setNumber", [](JsonDocument& d, const char* p) { return d.setNumber(p, 2.5); }, "2.5"},
        {"addItem", [](JsonDocument& d, const char* p) { return d.addItem("v", p); }, R"(["v"])"},
        {"addItem json", [](JsonDocument& d, const char* p) { return d.addItem("null", p, true); },
         "[null]"},
    };
    for (const Case& c : cases) {
        JsonDocument document = parsed(R"({"a":{"b":1},"s":"x","l":[0]})");
        EXPECT_TRUE(c.change(document, "a.c")) << c.name;
        EXPECT_EQ(document.toTextAt("a.c"), c.value) << c.name;
        EXPECT_TRUE(c.change(document, "a.b")) << c.name;  // replaces
        EXPECT_EQ(document.toTextAt("a.b"), c.value) << c.name;
        // The replaced b keeps its place in front of c, although c was stored first.
        EXPECT_EQ(document.toTextAt("a"),
                  std::string("{\"b\":") + c.value + ",\"c\":" + c.value + "}")
            << c.name;
        // The root is an object, so the step creates a member named 3 and no array. Reading it
        // back as da[3] reaches the same member through the root prefix.
        EXPECT_TRUE(c.change(document, "[3]")) << c.name;  // an index step on an object
        EXPECT_EQ(document.toTextAt("da[3]"), c.value) << c.name;

        const std::string before = document.toText();
        // These paths have a missing parent, a parent that is a string or an array, or an empty
        // step. In the last one, nothing is absent from the root and there is no member da to hold
        // it either, so the prefix does not help to create a root member.
        for (const char* path : {"x.y", "a.x.y", "s.y", "l.y", "a..b", "da.nothing"})
            EXPECT_FALSE(c.change(document, path)) << c.name << " " << path;
        EXPECT_EQ(document.toText(), before) << c.name;
    }
}

TEST(JsonDocument, SettingTheRootReplacesTheDocument) {
    JsonDocument document;
    EXPECT_TRUE(document.setValue("", "[1,2]"));
    EXPECT_EQ(document.toText(), "[1,2]");
    // The text is stored as a string; it is not read as JSON unless the third argument asks for
    // it.
    EXPECT_TRUE(document.setText("", "plain"));
    EXPECT_EQ(document.toText(), "\"plain\"");
    EXPECT_TRUE(document.setNumber("", 3));
    EXPECT_EQ(document.toText(), "3");
    // A failed setValue keeps the old root, unlike a failed parse, which leaves null behind.
    EXPECT_FALSE(document.setValue("", ""));
    EXPECT_FALSE(document.setValue("", "{"));
    EXPECT_EQ(document.toText(), "3");
    // Clearing gives back the empty object of a new document, so members can be set again at once;
    // a null root would refuse them.
    EXPECT_TRUE(document.clear());
    EXPECT_EQ(document.toText(), "{}");
}

TEST(JsonDocument, AddsSetsAndRemovesItems) {
    JsonDocument document = parsed(R"({"l":[1,2],"s":"x"})");
    // The third argument has the value read as JSON, so this adds the number 3 and not a string.
    // The fourth, used next, puts the item at the front.
    EXPECT_TRUE(document.addItem("3", "l", true));
    EXPECT_TRUE(document.addItem("zero", "l", false, true));
    EXPECT_EQ(document.toTextAt("l"), R"(["zero",1,2,3])");
    EXPECT_FALSE(document.addItem("{", "l", true));
    EXPECT_FALSE(document.addItem("{", "s", true));  // a failed add leaves the value in place
    EXPECT_EQ(document.toTextAt("s"), R"("x")");
    EXPECT_FALSE(document.addItem("v", "missing.l"));
    EXPECT_TRUE(document.addItem("{\"a\":1}", "s", true));  // a non-array becomes an array
    EXPECT_EQ(document.toTextAt("s"), R"([{"a":1}])");
    EXPECT_TRUE(document.addItem("first", "new"));
    EXPECT_EQ(document.toTextAt("new"), R"(["first"])");

    // The list has four items, so index 4 is filled with null before the text goes to index 5.
    EXPECT_TRUE(document.setItem(5, "l", "end"));  // grows with nulls
    EXPECT_EQ(document.toTextAt("l"), R"(["zero",1,2,3,null,"end"])");
    EXPECT_EQ(document.itemCount("l"), 6);
    EXPECT_TRUE(document.setItem(0, "l", "{\"x\":[]}", true));
    EXPECT_FALSE(document.setItem(1, "l", "not json", true));
    EXPECT_FALSE(document.setItem(-1, "l", "x"));
    EXPECT_FALSE(document.setItem(0, "missing", "x"));
    EXPECT_FALSE(document.setItem(100000000, "l", "x"));  // would fill 100 million nulls
    EXPECT_EQ(document.toTextAt("l"), R"([{"x":[]},1,2,3,null,"end"])");

    EXPECT_EQ(document.itemText(5, "l"), "end");
    // Without the JSON flag only string items give text, so a number looks the same as an item
    // that does not exist.
    EXPECT_EQ(document.itemText(1, "l"), "");  // not a string
    EXPECT_EQ(document.itemText(1, "l", true), "1");
    EXPECT_EQ(document.itemText(0, "l", true), R"({"x":[]})");
    EXPECT_EQ(document.itemText(9, "l", true), "");

    // Later items move up by one here. Removing l[1] by path further down puts null in the item's
    // place instead, so indexes held by a caller stay valid only in that case.
    EXPECT_TRUE(document.removeItem(0, "l"));
    EXPECT_EQ(document.toTextAt("l"), R"([1,2,3,null,"end"])");
    EXPECT_FALSE(document.removeItem(5, "l"));
    EXPECT_FALSE(document.removeItem(-1, "l"));
    EXPECT_FALSE(document.removeItem(0, "missing"));
    EXPECT_FALSE(document.removeItem(0, "new[0]"));  // not an array

    // The result says whether something was removed, so a second try is false. The root cannot be
    // removed.
    EXPECT_TRUE(document.remove("s"));
    EXPECT_FALSE(document.remove("s"));
    EXPECT_FALSE(document.remove(""));
    EXPECT_FALSE(document.remove("x.y"));
    EXPECT_TRUE(document.remove("l[1]"));  // leaves a hole, the items keep their places
    EXPECT_EQ(document.toText(), R"({"l":[1,null,3,null,"end"],"new":["first"]})");
}

TEST(JsonDocument, ListsMemberNamesAndLeafValues) {
    JsonDocument document = parsed(R"({"s":"text","n":2,"o":{"in":"x","deeper":{"d":false}},)"
                                   R"("b":true,"z":null,"l":["p",["q"],{"r":1}],"名":"值"})");
    // The old entry shows that the output list is replaced and not appended to. The loop below
    // repeats this for paths without members, where a list left as it was could be taken for a
    // result.
    std::vector<std::string> out{"stale"};
    EXPECT_EQ(document.memberNames("", out), 7);
    EXPECT_EQ(out, (std::vector<std::string>{"s", "n", "o", "b", "z", "l", "名"}));
    EXPECT_EQ(document.memberNames("o", out), 2);
    EXPECT_EQ(out, (std::vector<std::string>{"in", "deeper"}));
    for (const char* path : {"l", "s", "z", "missing", "x.y"}) {
        out = {"stale"};
        EXPECT_EQ(document.memberNames(path, out), 0) << path;
        EXPECT_TRUE(out.empty()) << path;
    }

    struct Case {
        const char* path;
        bool recursive;
        std::vector<std::string> values;
    };
    // Without recursion only the values directly below the path are listed, and objects and arrays
    // are passed over. With it they are entered where they stand, so x and false from o come
    // before the true of b. Null is left out in both modes, and a string at the path itself is not
    // a leaf.
    const std::vector<Case> cases = {
        {"", false, {"text", "2", "true", "值"}},
        {"", true, {"text", "2", "x", "false", "true", "p", "q", "1", "值"}},
        {"l", false, {"p"}},
        {"l", true, {"p", "q", "1"}},
        {"o.deeper", false, {"false"}},
        {"s", true, {}},  // a string has no members
        {"missing", true, {}},
    };
    for (const Case& c : cases) {
        out = {"stale"};
        EXPECT_EQ(document.leafValues(c.path, out, c.recursive), static_cast<int>(c.values.size()))
            << c.path;
        EXPECT_EQ(out, c.values) << c.path << c.recursive;
    }
}

TEST(JsonDocument, LeafValuesSplitAtTheSeparator) {
    // The bracketed text inside the first item is the separator. It splits that item into a and b,
    // so three items give four values. An empty string still counts as one empty value, while
    // empty arrays and objects give none.
    JsonDocument document = parsed(R"(["a[2020年7月20日20时0分0秒]b","","c"])");
    std::vector<std::string> out;
    EXPECT_EQ(document.leafValues("", out), 4);
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b", "", "c"}));
    JsonDocument single = parsed(R"([""])");
    EXPECT_EQ(single.leafValues("", out), 1);
    EXPECT_EQ(out, std::vector<std::string>{""});
    JsonDocument none = parsed("[[],{}]");
    EXPECT_EQ(none.leafValues("", out, true), 0);
    EXPECT_TRUE(out.empty());
}

TEST(JsonDocument, SubDocumentsAreIndependent) {
    JsonDocument document = parsed(peersReply);
    JsonDocument second = document.itemDocument(1);
    EXPECT_EQ(second.getText("desc"), "home-pc");
    // The change must stay in the copy; the check after it reads the same member through the first
    // document.
    EXPECT_TRUE(second.setText("desc", "changed"));
    EXPECT_EQ(document.getText("[1].desc"), "home-pc");

    JsonDocument first = document.subDocument("[0]");
    EXPECT_EQ(first.getText("desc"), "办公室");
    JsonDocument whole = document.subDocument();
    EXPECT_EQ(whole.toText(), document.toText());
    EXPECT_EQ(document.itemDocument(0).toText(), first.toText());

    // An item past the end, a negative index and an item of a string all give a document with a
    // null root. The kind is null and never unknown here, because the empty path of the new
    // document can be followed.
    std::vector<JsonDocument> nothings;
    nothings.push_back(document.subDocument("[9]"));
    nothings.push_back(document.itemDocument(-1));
    nothings.push_back(document.itemDocument(0, "[0].desc"));
    for (const JsonDocument& nothing : nothings) {
        EXPECT_FALSE(nothing.exists());
        EXPECT_EQ(nothing.toText(), "null");
        EXPECT_EQ(nothing.kindOf(), jsonKindNull);
    }
    JsonDocument text = document.subDocument("[0].desc");
    EXPECT_EQ(text.kindOf(), jsonKindString);
    EXPECT_EQ(text.getText(), "办公室");
}

TEST(JsonDocument, GetNumberReadsNumbersOnly) {
    JsonDocument document = parsed(R"({"n":1.25,"s":"3","b":true,"z":null})");
    EXPECT_EQ(document.getNumber("n"), 1.25);
    // Strings and booleans are not converted, so "3" and true give 0 just as missing members do. A
    // caller who must tell these from a stored 0 has to ask for the kind.
    for (const char* path : {"s", "b", "z", "missing", "x.y", ""})
        EXPECT_EQ(document.getNumber(path), 0.0) << path;
}

TEST(JsonDocument, ParseFailuresLeaveANullRoot) {
    const std::string full = peersReply;
    // Two of the texts are valid JSON that holds only null. They belong here because success means
    // a root other than null. The others are broken JSON or script code, which must not be
    // accepted as a value.
    std::vector<std::string> texts = {"",        "null",     " null ",
                                      "{",       "[1,]",     "{'a':1}",
                                      "NaN",     "alert(1)", "function(){return 1}()",
                                      "[1] [2]", "\"x"};
    // Cuts the reply after its first character, inside the first object, in the middle and just
    // before the closing bracket, as an answer that breaks off would be. Even the longest piece
    // must not give a partly filled document.
    for (std::size_t cut : {std::size_t{1}, std::size_t{30}, full.size() / 2, full.size() - 1})
        texts.push_back(full.substr(0, cut));
    for (const std::string& text : texts) {
        // Starts with content so that the checks below show that a failed parse also drops the
        // earlier document.
        JsonDocument document = parsed(R"({"old":[1]})");
        EXPECT_FALSE(document.parse(text)) << text;
        EXPECT_EQ(document.itemCount(), 0) << text;
        EXPECT_EQ(document.itemCount("old"), 0) << text;
        EXPECT_EQ(document.getText(), "") << text;
        EXPECT_EQ(document.getText("[0].desc"), "") << text;
        EXPECT_EQ(document.getText("old"), "") << text;
        EXPECT_FALSE(document.exists()) << text;
        EXPECT_EQ(document.kindOf(), jsonKindNull) << text;
        EXPECT_EQ(document.kindOf("old"), jsonKindUnknown) << text;  // nothing follows from null
        EXPECT_EQ(document.toText(), "null") << text;
        // A null root has no members to set, and the operation does not turn it into an object.
        EXPECT_FALSE(document.setText("old", "x")) << text;
        // A document can be parsed again.
        EXPECT_TRUE(document.parse(full));
        EXPECT_EQ(document.itemCount(), 2);
    }
    JsonDocument scalar;
    EXPECT_TRUE(scalar.parse(" \"s\" "));
    EXPECT_EQ(scalar.getText(), "s");
    EXPECT_TRUE(scalar.parse("false"));  // a non-null root, even if false
    EXPECT_EQ(scalar.kindOf(), jsonKindBoolean);
}

TEST(JsonDocument, RepeatedMemberNamesKeepTheLastValueInTheFirstPlace) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // A later value replaces the earlier one as a whole and is not merged with it: the second a in
    // the fourth case drops x altogether. The last case holds an empty name and a name made of one
    // zero character, which must stay apart, so names cannot be compared as zero-terminated
    // strings.
    const Case cases[] = {
        {R"({"a":1,"b":2,"a":{"c":3}})", R"({"a":{"c":3},"b":2})"},
        {R"({"a":1,"b":2,"a":3,"c":4,"a":5})", R"({"a":5,"b":2,"c":4})"},
        {R"({"b":1,"a":2,"b":3,"a":4})", R"({"b":3,"a":4})"},
        {R"({"a":{"x":1,"x":2,"y":3},"a":{"y":[{"z":1,"z":null}]}})",
         R"({"a":{"y":[{"z":null}]}})"},
        {R"({"a":{"x":1,"x":2},"b":0})", R"({"a":{"x":2},"b":0})"},
        {R"({"":1,"":2,"\u0000":3})", "{\"\":2,\"\\u0000\":3}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(c.text).toText(), c.expected) << c.text;
}

// Objects with many members and arrays with many items: member order and the rule for repeated
// names hold at any size (their time is measured by the JSON benchmark).
TEST(JsonDocument, WideObjectsKeepMemberOrderAndTheLastRepeatedValue) {
    // Names in a scrambled order; every seventh member repeats an earlier name with a new value.
    std::vector<std::string> firstOrder;
    // Runs parallel to firstOrder: a slot is the place where a name first appeared, and its entry
    // here is the latest value given to that name.
    std::vector<int> lastValue;
    std::string text = "{";
    std::uint32_t state = 12345;
    for (int i = 0; i < 30000; ++i) {
        state = state * 1103515245u + 12345u;
        std::size_t slot = firstOrder.size();
        if (i % 7 == 6) {
            // The first repeat comes at i = 6, when six names exist, so the division is never by
            // zero.
            slot = state % firstOrder.size();
        } else {
            // The running index makes each name unique even if the random part occurs twice;
            // otherwise an unplanned repeat would spoil the expected order.
            firstOrder.push_back("m" + std::to_string(state % 1000000) + "_" + std::to_string(i));
            lastValue.push_back(0);
        }
        lastValue[slot] = i;
        text.append(i == 0 ? "\"" : ",\"").append(firstOrder[slot]).append("\":");
        text.append(std::to_string(i));
    }
    text.append("}");
    // The expected text follows the rule for repeats: names in the order of their first
    // appearance, each with its last value.
    std::string expected = "{";
    for (std::size_t slot = 0; slot < firstOrder.size(); ++slot) {
        expected.append(slot == 0 ? "\"" : ",\"").append(firstOrder[slot]).append("\":");
        expected.append(std::to_string(lastValue[slot]));
    }
    expected.append("}");

    JsonDocument document = parsed(text);
    const std::string written = document.toText();
    // Long texts: only the place of the first difference is shown.
    EXPECT_TRUE(written == expected)
        << "differs from byte "
        << std::mismatch(written.begin(), written.end(), expected.begin(), expected.end()).first -
               written.begin();
    std::vector<std::string> names;
    EXPECT_EQ(document.memberNames("", names), static_cast<int>(firstOrder.size()));
    EXPECT_EQ(names, firstOrder);

    // Empty objects keep the text small while each of the 200000 items is still a container, and
    // the last one is read by index to check the far end.
    std::string items = "[";
    for (int i = 0; i < 200000; ++i)
        items.append(i == 0 ? "{}" : ",{}");
    items.append("]");
    JsonDocument array = parsed(items);
    EXPECT_EQ(array.itemCount(), 200000);
    EXPECT_EQ(array.kindOf("[199999]"), jsonKindObject);
    EXPECT_TRUE(array.toText() == items);
}

TEST(JsonDocument, FillsTheErrorRecord) {
    struct Case {
        const char* text;
        int line;
        int column;
        const char* lineText;
    };
    const Case cases[] = {
        {"{\n  \"a\": 1,\n  \"b\": x\n}", 3, 8, "  \"b\": x"},
        {"[\"连接\", x]", 1, 8, "[\"连接\", x]"},
        {"[1,\r\n2,", 2, 3, "2,"},  // the end of the text counts as one more character
        {"", 1, 1, ""},
    };
    for (const Case& c : cases) {
        JsonDocument document;
        JsonParseError error;
        EXPECT_FALSE(document.parse(c.text, &error)) << c.text;
        EXPECT_EQ(error.number, 101) << c.text;
        EXPECT_EQ(error.source, "nlohmann::json");
        EXPECT_NE(error.description.find("parse error"), std::string::npos) << error.description;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.column, c.column) << c.text;
        EXPECT_EQ(error.text, c.lineText) << c.text;
        EXPECT_EQ(error.helpFile, "");
        EXPECT_EQ(error.helpContext, 0);
    }
    // nlohmann counts columns in bytes; for ASCII text its message names the same place.
    JsonDocument document;
    JsonParseError error;
    EXPECT_FALSE(document.parse("{\n  \"a\": 1,\n  \"b\": x\n}", &error));
    EXPECT_NE(error.description.find("line 3, column 8"), std::string::npos) << error.description;

    // Fills all fields first, so that the checks show that a successful parse resets the record
    // and does not just leave it alone.
    error = {7, "s", "d", "h", 1, "t", 2, 3};
    EXPECT_TRUE(document.parse("[1]", &error));
    EXPECT_EQ(error.number, 0);
    EXPECT_EQ(error.source, "");
    EXPECT_EQ(error.description, "");
    EXPECT_EQ(error.text, "");
    EXPECT_EQ(error.line, 0);
    EXPECT_EQ(error.column, 0);
    EXPECT_FALSE(document.parse("null", &error));  // no error, but a null root
    EXPECT_EQ(error.number, 0);
}

TEST(JsonDocument, CarriesInvalidGbkBytesAsReplacementCharacters) {
    JsonDocument document;
    // 0x81 opens a two-byte character that never comes, so the tree holds U+FFFD. The writer
    // escapes that character, and since GBK has no form for it, getText gives a question mark.
    ASSERT_TRUE(document.setText("v", "a\x81"));
    EXPECT_EQ(document.toText(), "{\"v\":\"a\\ufffd\"}");
    EXPECT_EQ(document.getText("v"), "a?");
    // A space cannot be the second byte, so only 0x81 is replaced and the space is kept. Otherwise
    // a bad byte could swallow the character behind it, even a closing quote.
    ASSERT_TRUE(document.parse("[\"\x81\x20x\",\"\xFF\"]"));
    EXPECT_EQ(document.toText(), "[\"\\ufffd x\",\"\\ufffd\"]");
    // Behind an index step the replacement character makes the path malformed, hence unknown. In
    // the next path it is part of a name, which the array root does not have, hence null.
    EXPECT_EQ(document.kindOf("[0]\x81"), jsonKindUnknown);
    EXPECT_EQ(document.kindOf("x\x81"), jsonKindNull);
    EXPECT_FALSE(document.parse("[\x81]"));
}

TEST(JsonDocument, HandlesDeepNesting) {
    const std::size_t depth = 10000;
    const std::string arrays = std::string(depth, '[') + "\"leaf\"" + std::string(depth, ']');
    JsonDocument document;
    ASSERT_TRUE(document.parse(arrays));
    EXPECT_EQ(document.itemCount(), 1);
    EXPECT_EQ(document.toText(), arrays);
    EXPECT_EQ(document.getText(), "leaf");  // nested arrays flatten
    std::vector<std::string> leaves;
    EXPECT_EQ(document.leafValues("", leaves, true), 1);
    EXPECT_EQ(document.subDocument().toText(), arrays);
    // The root is an array, so the whole nested text becomes its second item and the flattened
    // text shows the leaf twice.
    EXPECT_TRUE(document.addItem(arrays, "", true));
    EXPECT_EQ(document.getText(), "leaf,leaf");

    std::string objects;
    for (std::size_t i = 0; i < depth; ++i)
        objects += "{\"a\":";
    objects += "\"x\"" + std::string(depth, '}');
    ASSERT_TRUE(document.parse(objects));
    EXPECT_EQ(document.toText(), objects);
    EXPECT_EQ(document.getText("a.a.a"), "[object Object]");
    EXPECT_TRUE(document.setText("", objects, true));  // merges level by level
    EXPECT_EQ(document.toText(), objects);
    // One missing brace at the very end makes the text invalid, so it is refused although
    // everything before it could be read.
    EXPECT_FALSE(document.setText("", objects.substr(0, objects.size() - 1), true));
    EXPECT_FALSE(document.parse(objects.substr(0, objects.size() - 1)));

    // Ten times deeper still reads, writes and releases without exhausting the stack.
    const std::string deeper = std::string(10 * depth, '[') + std::string(10 * depth, ']');
    ASSERT_TRUE(document.parse(deeper));
    EXPECT_EQ(document.toText(), deeper);
    EXPECT_EQ(document.getText(), "");
}

}  // namespace
}  // namespace vextral
