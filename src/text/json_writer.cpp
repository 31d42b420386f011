/*
 * Turns a Json tree into compact UTF-16 text without recursion. An explicit stack holds one frame
 * per open array or object, with the place reached inside it. A turn of the main loop either
 * closes the innermost container or writes its next member, and a nested container is just opened
 * there and filled by later turns. Nesting depth therefore costs heap memory and not call stack.
 */
#include "text/json_writer.h"

#include <cmath>
#include <vector>

#include "text/gbk.h"
#include "text/json_number_text.h"

namespace vextral::json {
namespace {

bool needsHexEscape(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x600 && c <= 0x604) ||
           c == 0x70F || c == 0x17B4 || c == 0x17B5 || (c >= 0x200C && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202F) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
           c >= 0xFFF0;
}

// Escapes are chosen per UTF-16 unit after conversion, so a character above U+FFFF passes as two
// surrogates, neither of which lies in an escaped range.
void appendQuoted(std::string_view utf8, std::u16string& out) {
    static constexpr char16_t hex[] = u"0123456789abcdef";
    out.push_back(u'"');
    for (char16_t c : utf8ToUtf16(utf8)) {
        switch (c) {
            case u'"':
                out += u"\\\"";
                break;
            case u'\\':
                out += u"\\\\";
                break;
            case u'\b':
                out += u"\\b";
                break;
            case u'\f':
                out += u"\\f";
                break;
            case u'\n':
                out += u"\\n";
                break;
            case u'\r':
                out += u"\\r";
                break;
            case u'\t':
                out += u"\\t";
                break;
            default:
                if (needsHexEscape(c)) {
                    out += u"\\u";
                    // Shifts of 12, 8, 4 and 0 keep leading zeros: U+001F gives 0, 0, 1, f.
                    for (int shift = 12; shift >= 0; shift -= 4)
                        out.push_back(hex[(c >> shift) & 0xF]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back(u'"');
}

void appendAscii(std::string_view ascii, std::u16string& out) {
    out.append(ascii.begin(), ascii.end());
}

// The iterators point into the caller's value, which must stay unchanged until the text is
// complete.
struct Frame {
    Json::const_iterator next;
    Json::const_iterator end;
    bool isObject;
    bool first;
};

// Writes a scalar, or the opening bracket of a container and pushes a frame for its contents.
void openValue(const Json& value, std::vector<Frame>& stack, std::u16string& out) {
    switch (value.type()) {
        case Json::value_t::object:
            out.push_back(u'{');
            stack.push_back({value.cbegin(), value.cend(), true, true});
            break;
        case Json::value_t::array:
            out.push_back(u'[');
            stack.push_back({value.cbegin(), value.cend(), false, true});
            break;
        case Json::value_t::string:
            appendQuoted(value.get_ref<const std::string&>(), out);
            break;
        case Json::value_t::boolean:
            appendAscii(value.get<bool>() ? "true" : "false", out);
            break;
        case Json::value_t::number_float:
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: {
            // Integers are read as double too, the precision of a JavaScript number, so
            // 9007199254740993 is written as 9007199254740992.
            const double number = value.get<double>();
            appendAscii(std::isfinite(number) ? javaScriptNumberText(number) : "null", out);
            break;
        }
        default:
            appendAscii("null", out);
            break;
    }
}

}  // namespace

void writeCompactJson(const Json& value, std::u16string& out) {
    std::vector<Frame> stack;
    openValue(value, stack, out);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        // An empty container gets here on its first turn, giving {} or [] without a comma.
        if (frame.next == frame.end) {
            out.push_back(frame.isObject ? u'}' : u']');
            stack.pop_back();
            continue;
        }
        if (!frame.first)
            out.push_back(u',');
        frame.first = false;
        // Advancing before openValue() means that this frame, once back on top, already stands on
        // the following member.
        const auto item = frame.next++;
        if (frame.isObject) {
            appendQuoted(item.key(), out);
            out.push_back(u':');
        }
        openValue(*item, stack, out);  // may move `frame`: not used after this
    }
}

}  // namespace vextral::json
