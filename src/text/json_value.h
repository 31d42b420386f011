#pragma once

#include <nlohmann/json.hpp>

namespace vextral::json {

// The value tree of a document: members keep the order in which they were created. Numbers are
// always doubles, as in JavaScript. nlohmann's copy, comparison and dump recurse once per level
// of nesting, so the document code walks trees with its own stacks and never calls them.
using Json = nlohmann::ordered_json;

}  // namespace vextral::json
