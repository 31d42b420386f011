#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vextral {

// Upper-cases the first letter of each "-"-separated piece of every header name, drops lines
// without ":", and joins the lines with CR LF (none at the end). Only names change:
// "content-type: x" becomes "Content-Type: x", "X-my-TOKEN: 1" becomes "X-My-TOKEN: 1".
std::string normalizeHeaderNames(std::string_view headerText);

// The header text that the API client adds to its request in one piece: `headers`, the default
// lines it lacks, the normalised names, without a second "Connection: keep-alive" (WinHttp
// sends its own), and the Cookie line.
std::string buildApiRequestHeaders(std::string_view headers, int method, std::string_view cookies,
                                   bool addDefaultHeaders, bool normalizeHeaders);

// The header text of the request-object client: `headers` followed by the default lines it
// lacks (the Referer line names `url`), optionally normalised.
std::string buildRequestObjectHeaders(std::string_view headers, std::string_view url, int method,
                                      bool addDefaultHeaders, bool normalizeHeaders);

// Splits a header text into the (name, value) pairs that the request object receives one by one:
// names and values trimmed, empty lines, nameless lines and "Connection: keep-alive" left out.
std::vector<std::pair<std::string, std::string>> requestObjectHeaderPairs(
    std::string_view headerText);

}  // namespace vextral
