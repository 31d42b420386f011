/*
 * Turns a method number into its verb by table lookup, range-checked so that no number indexes
 * outside.
 */
#include "http/http_method.h"

namespace vextral {

std::string methodVerb(int method) {
    static const char* const verbs[] = {"GET",     "POST",   "HEAD",  "PUT",
                                        "OPTIONS", "DELETE", "TRACE", "CONNECT"};
    return method >= 0 && method <= 7 ? verbs[method] : verbs[0];
}

}  // namespace vextral
