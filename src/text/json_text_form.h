#pragma once

#include <string>
#include <vector>

#include "text/json_value.h"

namespace vextral::json {

// The text a script engine gives a value when it turns it into a string: a string unchanged, a
// number in its JavaScript text form, "true" or "false", "[object Object]" for an object, empty
// text for null, and for an array the texts of its items joined with commas (null items empty,
// nested arrays flattened the same way).
std::u16string textForm(const Json& value);

// The texts of the strings, numbers and booleans among the members or items of `value`, in
// order; with `recursive` nested objects and arrays are walked in place, otherwise skipped.
std::vector<std::u16string> leafTexts(const Json& value, bool recursive);

}  // namespace vextral::json
