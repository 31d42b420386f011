/*
 * Produces UTF-16 texts from value trees, either one joined text or a list of leaves. Both walks
 * keep their own stack of iterator pairs, so nesting depth uses heap memory and not the thread's
 * stack. The iterators point into the tree, which must stay unchanged during a walk.
 */
#include "text/json_text_form.h"

#include "text/gbk.h"
#include "text/json_number_text.h"

namespace vextral::json {
namespace {

struct Frame {
    Json::const_iterator next;
    Json::const_iterator end;
    bool first = true;
};

// Widens byte by byte, which is right only for ASCII such as number texts.
std::u16string fromAscii(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// The text form of anything but an array.
std::u16string scalarText(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string:
            return utf8ToUtf16(value.get_ref<const std::string&>());
        case Json::value_t::boolean:
            return value.get<bool>() ? u"true" : u"false";
        case Json::value_t::number_float:
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return fromAscii(javaScriptNumberText(value.get<double>()));
        case Json::value_t::object:
            return u"[object Object]";
        default:
            return u"";
    }
}

bool isLeaf(const Json& value) {
    return value.is_string() || value.is_number() || value.is_boolean();
}

}  // namespace

std::u16string textForm(const Json& value) {
    if (!value.is_array())
        return scalarText(value);
    std::u16string text;
    std::vector<Frame> stack{{value.cbegin(), value.cend()}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.end) {
            stack.pop_back();
            continue;
        }
        // The comma precedes every item but a frame's first, so a null still leaves its place:
        // [1,null,[2,3]] gives "1,,2,3".
        if (!frame.first)
            text.push_back(u',');
        frame.first = false;
        // The iterator advances before any push, since a push may reallocate the stack and leave
        // `frame` dangling; `item` refers to the tree and stays usable.
        const Json& item = *frame.next++;
        if (item.is_array()) {
            stack.push_back({item.cbegin(), item.cend()});
        } else {
            text += scalarText(item);
        }
    }
    return text;
}

std::vector<std::u16string> leafTexts(const Json& value, bool recursive) {
    std::vector<std::u16string> texts;
    // A lone scalar gives no texts, as it has no members.
    if (!value.is_object() && !value.is_array())
        return texts;
    std::vector<Frame> stack{{value.cbegin(), value.cend()}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.end) {
            stack.pop_back();
            continue;
        }
        const Json& item = *frame.next++;
        // For {"a":1,"b":[true,null]} this collects "1", and with `recursive` also "true"; nulls
        // are skipped.
        if (isLeaf(item))
            texts.push_back(scalarText(item));
        else if (recursive && (item.is_object() || item.is_array()))
            stack.push_back({item.cbegin(), item.cend()});
    }
    return texts;
}

}  // namespace vextral::json
