#pragma once

#include <string>
#include <string_view>

#include "text/json_value.h"

namespace vextral::json {

struct ReadFailure {
    int code = 0;          // nlohmann's exception id (101: syntax error, ...)
    std::string message;   // nlohmann's message, UTF-8
    int line = 0;          // 1-based
    int column = 0;        // 1-based, in UTF-16 code units, the offending character included
    std::string lineText;  // the source line that holds the error, UTF-8
};

// Parses JSON data (never anything else: the text is data, not script). Every number becomes a
// double, as JavaScript reads it. The parser keeps its own stack, so deep nesting cannot exhaust
// the thread's stack. On failure `value` is null and `failure`, when given, describes the error.
bool readJson(std::string_view utf8, Json& value, ReadFailure* failure = nullptr);

}  // namespace vextral::json
