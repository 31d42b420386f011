#pragma once

#include <optional>
#include <string>

struct IDispatch;

namespace vextral {

// The arguments of one HttpRequestClient::fetch, in their fixed order, with their defaults.
// Texts are GBK; "bytes" members hold raw bytes. Members marked out (and in/out) are written by
// the call.
struct HttpRequestCall {
    std::string url{};                     // absolute http:// or https:// URL
    int method = 0;                        // method number (see methodVerb)
    std::string body{};                    // request body; used when bodyBytes is empty
    std::optional<std::string> cookies{};  // in/out: given, a Cookie header is sent (even empty)
    std::string receivedCookies{};         // out: cookies the server set
    std::string headers{};                 // extra request headers, lines separated by CR LF
    std::string receivedHeaders{};         // out: all response headers, each line ended by CR LF
    int statusCode = 0;                    // out: numeric HTTP status
    bool noRedirect = false;               // true: redirects are not followed
    std::string bodyBytes{};               // request body as bytes; sent instead of body
    std::string proxy{};                   // "host:port"; empty: the object's default setting
    int timeoutSeconds = 0;                // below 1: 15 seconds; -1: the object's own limits
    std::string proxyUser{};               // user name at the proxy
    std::string proxyPassword{};           // password at the proxy
    int credentialMode = 1;                // SetCredentials flags; 1 also sends Basic credentials
    IDispatch* requestObject = nullptr;    // an existing WinHttp.WinHttpRequest.5.1 to reuse
    bool mergeCookies = true;              // merge receivedCookies with cookies (when given)
    bool addDefaultHeaders = true;         // add the default request headers that headers lacks
    bool normalizeHeaders = true;          // normalise the header names of the request header text
};

// One synchronous HTTP or HTTPS request over the system's WinHttp request object. The result is
// the raw response body; empty when the request failed or the object could not be made.
class HttpRequestClient {
  public:
    virtual ~HttpRequestClient() = default;
    virtual std::string fetch(HttpRequestCall& call) = 0;
};

}  // namespace vextral
