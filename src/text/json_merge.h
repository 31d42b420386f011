#pragma once

#include "text/json_value.h"

namespace vextral::json {

// Merges `source` into `target` (an object or an array), taking values out of `source`.
// Into an array, the items of a source array are appended. Into an object, every member of the
// source (for a source array: its items, named "0", "1", ...) is merged in member order: a
// target member that is missing, null, a string or a boolean takes the source's value; an object
// or array is merged the same way; a number stops the merge with false, and what was merged
// before it stays. Scalar sources have no members and change nothing.
bool mergeInto(Json& target, Json& source);

}  // namespace vextral::json
