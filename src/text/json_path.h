#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/json_value.h"

namespace vextral::json {

// One step of a path: ".name" (a member) or "[digits]" (an item).
struct PathStep {
    bool isIndex = false;
    std::string name;  // member steps, UTF-8
    // 64 bits in every build: a 32-bit size_t would wrap a long index onto item 0.
    std::uint64_t index = 0;
};
using Path = std::vector<PathStep>;

// Parses a chain of steps such as ".list[2].name". Member names are made of letters, digits,
// underscores and non-ASCII characters. Nothing when the chain is malformed.
std::optional<Path> parseSteps(std::string_view utf8);

// Turns a caller's path into steps from the root, named "da". An empty path is the root. "da",
// "da.x..." and "da[i]..." are read from the root as written when they name a non-null value;
// any other path is relative to the root: "[0].ver" as "da[0].ver", "name" as "da.name". Nothing
// when the path is malformed.
std::optional<Path> resolvePath(const Json& root, std::string_view utf8);

struct Location {
    bool followable = false;  // every step before the last could be followed
    Json* parent = nullptr;   // the value the last step is taken from; null for the root itself
    Json* value = nullptr;    // what the path names; null when the last step names nothing
};

// Follows `path`. A member step on an object gives that member, an index step on an array that
// item and on an object the member named by the index's digits (as script engines read "a[0]");
// nothing else can be followed, and no step at all from null.
Location locate(Json& root, const Path& path);

// The value `path` names, or null when it names nothing or cannot be followed.
const Json* find(const Json& root, const Path& path);

}  // namespace vextral::json
