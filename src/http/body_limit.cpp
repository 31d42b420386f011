#include "http/body_limit.h"

#include <algorithm>

#include "http/http_method.h"

namespace vextral {

bool fitsBodyLimit(std::size_t held, std::size_t more) {
    return held <= kResponseBodyLimit && more <= kResponseBodyLimit - held;
}

char* growBody(std::string& body, std::size_t more) {
    if (!fitsBodyLimit(body.size(), more))
        return nullptr;
    const std::size_t start = body.size();
    const std::size_t needed = start + more;
    if (needed > body.capacity()) {
        // Twice the room, as the string would take, but never past the limit. A string asked to
        // reserve less than twice its room takes twice anyway, so the room is made in a new one,
        // which takes exactly what it is asked for.
        std::string larger;
        larger.reserve(std::min(std::max(needed, body.capacity() * 2), kResponseBodyLimit));
        larger.append(body);
        body.swap(larger);
    }
    body.resize(needed);
    return body.data() + start;
}

bool announcesBodyPastLimit(std::string_view contentLength, int method, int status) {
    if (methodVerb(method) == "HEAD" || (status >= 100 && status < 200) || status == 204 ||
        status == 304) {
        return false;
    }
    const std::size_t first = contentLength.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return false;
    const std::string_view digits =
        contentLength.substr(first, contentLength.find_last_not_of(" \t") + 1 - first);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    std::size_t value = 0;
    for (char digit : digits) {
        value = value * 10 + static_cast<std::size_t>(digit - '0');
        if (value > kResponseBodyLimit)
            return true;  // before the number can wrap around
    }
    return false;
}

}  // namespace vextral
