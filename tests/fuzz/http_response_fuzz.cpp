// A web server's response as the two HTTP clients take it apart: the raw headers (status line,
// Location, Set-Cookie lines), the cookies merged with those sent, and the body decoded from the
// character set the page declares. Input: the headers, an empty line, the body; the first line of
// the body also serves as the cookies sent and as a character-set name.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "http/charset.h"
#include "http/charset_step.h"
#include "http/client_responses.h"
#include "http/cookie_text.h"
#include "http/response_headers.h"

namespace {

// Some of the names a page declares, so that their converters get fuzzed bytes.
constexpr std::string_view kCharsetNames[] = {"utf-8",     "gbk",        "big5",
                                              "shift_jis", "euc-jp",     "euc-kr",
                                              "koi8-r",    "iso-8859-7", "windows-1258"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vextral;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t headersEnd = input.find("\r\n\r\n");
    const std::string_view rawHeaders = input.substr(0, headersEnd);
    const std::string_view body =
        headersEnd == std::string_view::npos ? std::string_view() : input.substr(headersEnd + 4);
    const std::string_view firstLine = body.substr(0, body.find("\r\n"));

    statusFromRawHeaders(rawHeaders);
    locationFromRawHeaders(rawHeaders);
    const std::string collected = collectCookies(rawHeaders);
    FUZZ_CHECK(collected.empty() || collected.ends_with("; "));
    const std::string received = withoutTrailingSeparator(collected);
    // Only the final separator goes: an empty cookie before it ("Set-Cookie: ; x") leaves its own.
    FUZZ_CHECK(received.size() == (collected.empty() ? 0 : collected.size() - 2));
    mergeCookies(firstLine, received);
    mergeCookies(received, firstLine);
    removeCookieMarkers(firstLine);

    for (const bool merge : {false, true}) {
        HttpApiCall call;
        call.cookies = std::string(firstLine);
        call.mergeCookies = merge;
        const std::string text = applyApiResponse(call, rawHeaders, std::string(body));
        FUZZ_CHECK(text.find('\0') == std::string::npos);
        FUZZ_CHECK(call.responseBody == body);
        FUZZ_CHECK(call.receivedHeaders == rawHeaders);

        HttpRequestCall request;
        request.receivedHeaders = std::string(rawHeaders);
        if (merge)
            request.cookies = std::string(firstLine);
        applyRequestObjectCookies(request);
    }

    declaredCharset(body);
    decodeCharset(firstLine, body);
    // One known name per input (each converter is opened afresh, which is slow), chosen by the
    // body's length.
    const std::string_view name = kCharsetNames[body.size() % std::size(kCharsetNames)];
    FUZZ_CHECK(decodeCharset(name, body).has_value());
    return 0;
}
