#pragma once

#include <string>

namespace vextral {

// The arguments of one HttpApiClient::fetch, in their fixed order, with their defaults. Texts are
// GBK; "bytes" members hold raw bytes. The members marked out (and in/out) are written by the
// call; those marked "unchanged" keep the caller's value unless the call has something to store.
struct HttpApiCall {
    std::string url{};              // absolute http:// or https:// URL
    int method = 0;                 // method number (see methodVerb)
    std::string body{};             // request body; used when bodyBytes is empty
    std::string cookies{};          // in/out: cookies to send; the merged cookies afterwards
    std::string receivedCookies{};  // out: cookies the server set (merged when merging is on)
    std::string headers{};          // extra request headers, lines separated by CR LF
    std::string receivedHeaders{};  // out: raw response headers, status line first
    bool noRedirect = false;        // true: redirects are not followed
    std::string serverUser{};       // Basic authentication at the server
    std::string serverPassword{};   //
    std::string proxy{};            // "host:port"; empty: no proxy
    std::string proxyUser{};        // Basic authentication at the proxy
    std::string proxyPassword{};    //
    int timeoutSeconds = 0;         // below 1: 30 seconds
    std::string location{};         // out, unchanged: the response's Location value
    std::string status{};           // out, unchanged: "200 OK" and the like, or an error text
    std::string responseBody{};     // out, unchanged: the raw body bytes
    bool mergeCookies = true;       // merge receivedCookies with cookies
    bool addDefaultHeaders = true;  // add the default request headers that headers lacks
    std::string bodyBytes{};        // request body as bytes; sent instead of body when not empty
    bool normalizeHeaders = true;   // normalise the header names of the request header text
};

// One synchronous HTTP or HTTPS request over the system's WinHttp functions. The result is the
// response body as GBK text, decoded from the character set the page declares; empty when the
// request failed, with the numbered error text in `status`.
class HttpApiClient {
  public:
    virtual ~HttpApiClient() = default;
    virtual std::string fetch(HttpApiCall& call) = 0;
};

}  // namespace vextral
