#include "http/client_responses.h"

#include <optional>

#include "http/charset_step.h"
#include "http/cookie_text.h"
#include "http/response_headers.h"

namespace vextral {

std::string applyApiResponse(HttpApiCall& call, std::string_view rawHeaders, std::string body) {
    call.receivedHeaders = std::string(rawHeaders);
    call.status = statusFromRawHeaders(rawHeaders);
    // Collected afresh for each call: appending to a text left by an earlier call would glue
    // its last cookie to the first new one.
    call.receivedCookies = withoutTrailingSeparator(collectCookies(rawHeaders));
    if (std::optional<std::string> location = locationFromRawHeaders(rawHeaders))
        call.location = std::move(*location);
    if (call.mergeCookies && !call.cookies.empty()) {
        call.cookies = mergeCookies(call.cookies, call.receivedCookies);
        call.receivedCookies = call.cookies;
    }
    std::string text = bodyAsText(body);
    call.responseBody = std::move(body);
    return text;
}

void applyRequestObjectCookies(HttpRequestCall& call) {
    call.receivedCookies = withoutTrailingSeparator(collectCookies(call.receivedHeaders));
    if (call.mergeCookies && call.cookies) {
        *call.cookies = mergeCookies(*call.cookies, call.receivedCookies);
        call.receivedCookies = *call.cookies;
    }
}

}  // namespace vextral
