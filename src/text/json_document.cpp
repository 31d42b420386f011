/*
 * Keeps one JSON tree and lets callers read and change it by GBK path. A call first resolves its
 * path against the tree into steps; a read then looks up the node, while a write goes through
 * store or changes the found node in place. Incoming values pass through valueFromText, and
 * State's helpers write nodes back out as GBK. Sub-documents are read anew from written text, so
 * they share no nodes with their source. Exceptions inside guarded bodies become ordinary failure
 * results.
 */
#include "text/json_document.h"

#include <optional>

#include "text/gbk.h"
#include "text/json_codec.h"
#include "text/json_merge.h"
#include "text/json_path.h"
#include "text/json_reader.h"
#include "text/json_text_form.h"
#include "text/json_value.h"
#include "text/json_writer.h"

namespace vextral {

using json::Json;
using json::Path;

namespace {

// An index step may grow an array to at most this many items: script engines keep such arrays
// sparse, a value tree would fill every gap, and a stray large index must not exhaust memory.
constexpr std::size_t maxGrownItems = std::size_t{1} << 24;

// leafValues joins the leaves with this text and splits at it again, so a leaf that contains it
// comes out as several values.
constexpr std::u16string_view leafSeparator = u"[2020年7月20日20时0分0秒]";

// Runs an operation; whatever it throws (an allocation failure, say) becomes `fallback`.
template <typename Result, typename Body>
Result guarded(Result fallback, Body&& body) {
    // Nothing is rolled back: what the body changed before it threw stays changed.
    try {
        return body();
    } catch (...) {
        return fallback;
    }
}

std::u16string compactJson(const Json& value) {
    std::u16string text;
    json::writeCompactJson(value, text);
    return text;
}

// The value a caller's text stands for: a string under the backslash placeholder, or the value
// read from it as JSON.
std::optional<Json> valueFromText(std::string_view valueText, bool valueIsJson) {
    if (!valueIsJson)
        return Json(json::gbkToStoredUtf8(valueText));
    // The JSON text null gives an optional that holds a null value; an empty optional means that
    // the text could not be read. Callers test the optional, so null can be stored.
    Json value;
    if (!json::readJson(json::gbkToUtf8(valueText), value))
        return std::nullopt;
    return value;
}

// Stores `value` where `path` points, creating the last member or growing the array.
bool store(Json& root, const Path& path, Json&& value) {
    // A path without steps means the root itself, which has no parent to store into.
    if (path.empty()) {
        root = std::move(value);
        return true;
    }
    const json::Location location = json::locate(root, path);
    if (!location.followable)
        return false;
    Json& parent = *location.parent;
    const json::PathStep& last = path.back();
    if (parent.is_object()) {
        // An index step on an object serves as a member name: index 3 writes the member "3".
        parent[last.isIndex ? std::to_string(last.index) : last.name] = std::move(value);
        return true;
    }
    if (parent.is_array() && last.isIndex) {
        auto& items = parent.get_ref<Json::array_t&>();
        if (last.index >= items.size()) {
            // The limit applies to growth alone, so 16777215 is the highest index that can extend
            // an array. Setting index 5 in an array of two items makes it six long, with nulls at
            // 2 to 4.
            if (last.index >= maxGrownItems)
                return false;
            items.resize(static_cast<std::size_t>(last.index) + 1);
        }
        items[static_cast<std::size_t>(last.index)] = std::move(value);
        return true;
    }
    // A scalar parent, or an array addressed by name, cannot take the value and is left as it was.
    return false;
}

}  // namespace

// The tree and the lookups on it. A path that does not resolve travels on as an empty optional and
// becomes a null pointer in find and findMutable, so the public methods can chain these calls and
// test once at the end.
struct JsonDocument::State {
    Json root = Json::object();

    std::optional<Path> resolve(std::string_view path) const {
        return json::resolvePath(root, json::gbkToUtf8(path));
    }

    // The path of an item of the array at `path`.
    std::optional<Path> resolveItem(int index, std::string_view path) const {
        // A negative index is refused before the cast, which would turn it into a huge unsigned
        // one.
        auto steps = resolve(path);
        if (!steps || index < 0)
            return std::nullopt;
        json::PathStep step;
        step.isIndex = true;
        step.index = static_cast<std::uint64_t>(index);
        steps->push_back(std::move(step));
        return steps;
    }

    const Json* find(const std::optional<Path>& steps) const {
        return steps ? json::find(root, *steps) : nullptr;
    }

    // The pointer leads into the tree itself; a later store may move or replace the node, so look
    // it up again after one.
    Json* findMutable(const std::optional<Path>& steps) {
        return steps ? json::locate(root, *steps).value : nullptr;
    }

    std::string jsonTextOf(const Json* value) const {
        return value ? json::toCallerGbk(compactJson(*value)) : std::string();
    }

    std::string textOf(const Json* value, bool asJson) const {
        if (asJson)
            return jsonTextOf(value);
        return value ? json::toCallerGbk(json::textForm(*value)) : std::string();
    }

    // A new document holding the value read back from the JSON text of `value`; its root is null
    // when there is no value or the text does not read back.
    static JsonDocument documentOf(const Json* value) {
        JsonDocument document;
        // A new document starts as an empty object, so the null root that stands for "no value"
        // has to be set explicitly.
        document.state_->root = nullptr;
        if (!value)
            return document;
        try {
            std::u16string text = compactJson(*value);
            // Placeholders become real backslashes before the text is read, so they act as JSON
            // escapes: a stored backslash followed by n comes back as a line break.
            for (char16_t& c : text) {
                if (c == json::backslashPlaceholder)
                    c = u'\\';
            }
            json::readJson(json::utf16ToUtf8(text), document.state_->root);
        } catch (...) {
            document.state_->root = nullptr;
        }
        return document;
    }
};

JsonDocument::JsonDocument() : state_(std::make_unique<State>()) {}
// The destructor and the moves are defined here because State is complete only in this file. A
// document that was moved from has no State left and may only be destroyed or assigned to.
JsonDocument::~JsonDocument() = default;
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;

bool JsonDocument::parse(std::string_view jsonText, JsonParseError* error) {
    return guarded(false, [&] {
        state_->root = nullptr;  // nothing of the earlier document survives a failure
        if (error)
            *error = JsonParseError{};
        json::ReadFailure failure;
        Json value;
        // The text is read into a local value, and failure details are asked for only when the
        // caller wants them.
        if (!json::readJson(json::gbkToUtf8(jsonText), value, error ? &failure : nullptr)) {
            if (error) {
                error->number = failure.code;
                error->source = "nlohmann::json";
                error->description = utf8ToGbk(failure.message);
                error->text = utf8ToGbk(failure.lineText);
                error->line = failure.line;
                error->column = failure.column;
            }
            return false;
        }
        state_->root = std::move(value);
        // The JSON text null reads without error and still returns false, with the error left at
        // its defaults.
        return !state_->root.is_null();
    });
}

bool JsonDocument::clear() {
    return guarded(false, [&] {
        state_->root = Json::object();
        return true;
    });
}

std::string JsonDocument::toText() const {
    return guarded(std::string(), [&] { return state_->jsonTextOf(&state_->root); });
}

bool JsonDocument::setText(std::string_view path, std::string_view valueText, bool valueIsJson) {
    return guarded(false, [&] {
        // An empty text counts as {} when JSON is expected. Without valueIsJson it is stored as an
        // empty string.
        auto value = valueIsJson && valueText.empty() ? std::optional<Json>(Json::object())
                                                      : valueFromText(valueText, valueIsJson);
        auto steps = state_->resolve(path);
        if (!value || !steps)
            return false;
        if (valueIsJson) {
            // A JSON value meant for an existing object is merged into it rather than replacing
            // it; setValue is the call that replaces.
            Json* existing = state_->findMutable(steps);
            if (existing && existing->is_object())
                return json::mergeInto(*existing, *value);
        }
        return store(state_->root, *steps, std::move(*value));
    });
}

bool JsonDocument::setValue(std::string_view path, std::string_view jsonText) {
    return guarded(false, [&] {
        // Unlike in setText, an empty text gets no special treatment here and goes to the JSON
        // reader as it is.
        auto value = valueFromText(jsonText, true);
        auto steps = state_->resolve(path);
        return value && steps && store(state_->root, *steps, std::move(*value));
    });
}

bool JsonDocument::exists(std::string_view path) const {
    return guarded(false, [&] {
        const Json* value = state_->find(state_->resolve(path));
        // A member that holds null counts as absent, although kindOf reports jsonKindNull for it.
        return value && !value->is_null();
    });
}

int JsonDocument::kindOf(std::string_view path) const {
    return guarded(int{jsonKindUnknown}, [&]() -> int {
        auto steps = state_->resolve(path);
        if (!steps)
            return jsonKindUnknown;
        const json::Location location = json::locate(state_->root, *steps);
        // The two failures differ: a path that breaks off on the way is unknown, while one that
        // lacks only its final value is reported as null.
        if (!location.followable)
            return jsonKindUnknown;
        if (!location.value)
            return jsonKindNull;
        switch (location.value->type()) {
            case Json::value_t::null:
                return jsonKindNull;
            case Json::value_t::boolean:
                return jsonKindBoolean;
            // The library keeps floating, signed and unsigned numbers as separate types; callers
            // see one kind.
            case Json::value_t::number_float:
            case Json::value_t::number_integer:
            case Json::value_t::number_unsigned:
                return jsonKindNumber;
            case Json::value_t::object:
                return jsonKindObject;
            case Json::value_t::array:
                return jsonKindArray;
            case Json::value_t::string:
                return jsonKindString;
            default:
                return jsonKindUnknown;
        }
    });
}

std::string JsonDocument::getText(std::string_view path, bool asJson) const {
    return guarded(std::string(),
                   [&] { return state_->textOf(state_->find(state_->resolve(path)), asJson); });
}

int JsonDocument::memberNames(std::string_view path, std::vector<std::string>& names) const {
    names.clear();
    return guarded(0, [&] {
        const Json* value = state_->find(state_->resolve(path));
        if (!value || !value->is_object())
            return 0;
        // Keys are stored as UTF-8, so they go through UTF-16 to reach the same placeholder and
        // GBK step as values.
        for (const auto& member : value->items())
            names.push_back(json::toCallerGbk(utf8ToUtf16(member.key())));
        return static_cast<int>(names.size());
    });
}

int JsonDocument::itemCount(std::string_view path) const {
    return guarded(0, [&] {
        const Json* value = state_->find(state_->resolve(path));
        // Zero stands for an empty array as well as for a missing value or one that is no array.
        return value && value->is_array() ? static_cast<int>(value->size()) : 0;
    });
}

JsonDocument JsonDocument::subDocument(std::string_view path) const {
    return State::documentOf(state_->find(state_->resolve(path)));
}

bool JsonDocument::addItem(std::string_view valueText, std::string_view path, bool valueIsJson,
                           bool atFront) {
    return guarded(false, [&] {
        auto item = valueFromText(valueText, valueIsJson);
        auto steps = state_->resolve(path);
        if (!item || !steps)
            return false;
        Json* array = state_->findMutable(steps);
        // Whatever is not an array gives way to a new one: adding 1 where the number 5 stands
        // leaves [1].
        if (!array || !array->is_array()) {
            if (!store(state_->root, *steps, Json::array()))
                return false;
            // The earlier pointer may be null, since the node may not have existed before store,
            // so the array is looked up again.
            array = state_->findMutable(steps);
        }
        auto& items = array->get_ref<Json::array_t&>();
        items.insert(atFront ? items.begin() : items.end(), std::move(*item));
        return true;
    });
}

JsonDocument JsonDocument::itemDocument(int index, std::string_view path) const {
    return State::documentOf(state_->find(state_->resolveItem(index, path)));
}

std::string JsonDocument::itemText(int index, std::string_view path, bool asJson) const {
    return guarded(std::string(), [&] {
        const Json* item = state_->find(state_->resolveItem(index, path));
        if (asJson)
            return state_->jsonTextOf(item);
        // Without asJson only string items give text: the number 5 yields an empty string here,
        // whereas getText passes it to textForm.
        return item && item->is_string() ? state_->textOf(item, false) : std::string();
    });
}

bool JsonDocument::setItem(int index, std::string_view path, std::string_view valueText,
                           bool valueIsJson) {
    return guarded(false, [&] {
        auto value = valueFromText(valueText, valueIsJson);
        auto steps = state_->resolveItem(index, path);
        // An index past the end grows the array under the limit in store, and an object at the
        // path takes the index as a member name.
        return value && steps && store(state_->root, *steps, std::move(*value));
    });
}

bool JsonDocument::removeItem(int index, std::string_view path) {
    return guarded(false, [&] {
        Json* array = state_->findMutable(state_->resolve(path));
        // The negative test comes first, so the cast to an unsigned type compares a real position.
        if (!array || !array->is_array() || index < 0 ||
            static_cast<std::size_t>(index) >= array->size())
            return false;
        auto& items = array->get_ref<Json::array_t&>();
        // Later items move down by one: removing index 0 from [1,2,3] leaves [2,3]. The remove
        // method keeps the positions instead.
        items.erase(items.begin() + index);
        return true;
    });
}

bool JsonDocument::remove(std::string_view path) {
    return guarded(false, [&] {
        auto steps = state_->resolve(path);
        // The root cannot be removed; clear resets it to an empty object.
        if (!steps || steps->empty())
            return false;
        const json::Location location = json::locate(state_->root, *steps);
        if (!location.followable || !location.value)
            return false;
        Json& parent = *location.parent;
        const json::PathStep& last = steps->back();
        // An object loses the member altogether, so its name also disappears from memberNames.
        if (parent.is_object())
            return parent.erase(last.isIndex ? std::to_string(last.index) : last.name) > 0;
        // Deleting an item leaves a hole, as in script engines; the items keep their indexes.
        *location.value = nullptr;
        return true;
    });
}

bool JsonDocument::setNumber(std::string_view path, double number) {
    return guarded(false, [&] {
        auto steps = state_->resolve(path);
        return steps && store(state_->root, *steps, Json(number));
    });
}

double JsonDocument::getNumber(std::string_view path) const {
    return guarded(0.0, [&] {
        const Json* value = state_->find(state_->resolve(path));
        // No conversion is tried: the string "5" gives 0.0, just as a missing value does.
        return value && value->is_number() ? value->get<double>() : 0.0;
    });
}

std::string JsonDocument::toTextAt(std::string_view path) const {
    return getText(path, true);
}

int JsonDocument::leafValues(std::string_view path, std::vector<std::string>& values,
                             bool recursive) const {
    values.clear();
    return guarded(0, [&] {
        const Json* value = state_->find(state_->resolve(path));
        const std::vector<std::u16string> leaves =
            value ? json::leafTexts(*value, recursive) : std::vector<std::u16string>();
        if (leaves.empty())
            return 0;  // joining nothing gives "", which would split into one empty value
        std::u16string joined = leaves.front();
        for (std::size_t i = 1; i < leaves.size(); ++i)
            joined.append(leafSeparator).append(leaves[i]);
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = joined.find(leafSeparator, start);
            // For the last piece end is npos, and npos - start still exceeds what is left, so
            // substr takes the rest. Two separators in a row give an empty value between them.
            values.push_back(utf16ToGbk(std::u16string_view(joined).substr(start, end - start)));
            if (end == std::u16string::npos)
                break;
            start = end + leafSeparator.size();
        }
        return static_cast<int>(values.size());
    });
}

}  // namespace vextral
