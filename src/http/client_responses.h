#pragma once

#include <string>
#include <string_view>

#include "http/http_api_client.h"
#include "http/http_request_client.h"

namespace vextral {

// What the API client does with a response once its body and raw headers are read: stores the
// headers, the status line, the cookies (merged when asked), the Location value and the body
// bytes in `call`, and returns the result text (the body decoded as the page declares).
std::string applyApiResponse(HttpApiCall& call, std::string_view rawHeaders, std::string body);

// What the request-object client does with the response headers it read into
// `call.receivedHeaders`: collects the cookies and merges them when asked.
void applyRequestObjectCookies(HttpRequestCall& call);

}  // namespace vextral
