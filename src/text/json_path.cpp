/*
 * Turns path texts into steps and follows those steps through a value tree. Text is parsed first
 * and walked second, except that a path starting with "da" is tried against the tree before its
 * reading is settled. A location holds plain pointers into the tree, so it must be used before a
 * change moves or removes those values.
 */
#include "text/json_path.h"

namespace vextral::json {
namespace {

// Bytes from 0x80 up belong to multi-byte UTF-8 characters, so they pass undecoded; the cast
// matters where plain char is signed.
bool isNameByte(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' ||
           u >= 0x80;
}

// An index loses its leading zeros before it names an object's member: "[007]" looks for "7".
Json* followStep(Json& value, const PathStep& step) {
    if (value.is_object()) {
        auto member = value.find(step.isIndex ? std::to_string(step.index) : step.name);
        return member == value.end() ? nullptr : &*member;
    }
    if (value.is_array() && step.isIndex && step.index < value.size())
        return &value[static_cast<std::size_t>(step.index)];
    return nullptr;
}

}  // namespace

std::optional<Path> parseSteps(std::string_view utf8) {
    Path path;
    std::size_t at = 0;
    while (at < utf8.size()) {
        PathStep step;
        if (utf8[at] == '.') {
            const std::size_t start = ++at;
            while (at < utf8.size() && isNameByte(utf8[at]))
                ++at;
            if (at == start)
                return std::nullopt;
            step.name = std::string(utf8.substr(start, at - start));
        } else if (utf8[at] == '[') {
            const std::size_t start = ++at;
            constexpr std::size_t maxDigits = 15;  // keeps the index far from overflow
            while (at < utf8.size() && utf8[at] >= '0' && utf8[at] <= '9')
                step.index = step.index * 10 + static_cast<std::uint64_t>(utf8[at++] - '0');
            // The length is checked after the loop; a longer run of digits may wrap the unsigned
            // index, but that step is then discarded.
            if (at == start || at - start > maxDigits || at >= utf8.size() || utf8[at] != ']')
                return std::nullopt;
            ++at;
            step.isIndex = true;
        } else {
            return std::nullopt;
        }
        path.push_back(std::move(step));
    }
    return path;
}

std::optional<Path> resolvePath(const Json& root, std::string_view utf8) {
    if (utf8.empty())
        return Path{};
    if (utf8.substr(0, 2) == "da" && (utf8.size() == 2 || utf8[2] == '.' || utf8[2] == '[')) {
        // With no non-null value at "da.x", the text falls through and means member "x" of a root
        // member "da".
        if (auto absolute = parseSteps(utf8.substr(2))) {
            const Json* named = find(root, *absolute);
            if (named && !named->is_null())
                return absolute;
        }
    }
    if (utf8.front() == '[')
        return parseSteps(utf8);
    return parseSteps("." + std::string(utf8));
}

Location locate(Json& root, const Path& path) {
    if (path.empty())
        return {true, nullptr, &root};
    Json* current = &root;
    for (std::size_t i = 0;; ++i) {
        // Null stops the walk as not followable, whereas a last step that fails on a number or
        // string still reports its parent.
        if (current->is_null())
            return {};
        Json* next = followStep(*current, path[i]);
        if (i + 1 == path.size())
            return {true, current, next};
        if (!next)
            return {};
        current = next;
    }
}

const Json* find(const Json& root, const Path& path) {
    // locate changes nothing; it takes a mutable tree only so that setters can use its result.
    return locate(const_cast<Json&>(root), path).value;
}

}  // namespace vextral::json
