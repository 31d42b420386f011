// The API client over the WinHttp functions: one request, every handle closed on every way out.
#include <windows.h>
#include <winhttp.h>

#include <memory>
#include <optional>
#include <string>

#include "http/body_limit.h"
#include "http/client_responses.h"
#include "http/http_method.h"
#include "http/request_headers.h"
#include "http/time_limits.h"
#include "http/winhttp_api_client.h"
#include "text/wide_text_win.h"

namespace vextral {
namespace {

struct InternetHandleCloser {
    void operator()(void* handle) const { WinHttpCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<void, InternetHandleCloser>;

bool setDwordOption(HINTERNET request, DWORD option, DWORD value) {
    return WinHttpSetOption(request, option, &value, sizeof value);
}

bool setBasicCredentials(HINTERNET request, DWORD target, const std::string& user,
                         const std::string& password) {
    return WinHttpSetCredentials(request, target, WINHTTP_AUTH_SCHEME_BASIC, toWide(user).c_str(),
                                 toWide(password).c_str(), nullptr);
}

// How reading the body ended.
enum class BodyEnd {
    complete,    // no more data, or the wait for it failed within the fetch's time
    readFailed,  // WinHttpReadData failed; the body holds what came before
    tooLarge,    // the body would grow past the body limit
    outOfTime,   // the fetch's time ran out
};

// Reads the body until the server ends it, within the body limit and the fetch's deadline.
BodyEnd readBody(HINTERNET request, int phaseMilliseconds, const FetchDeadline& deadline,
                 std::string& body) {
    for (;;) {
        // The receive limit bounds each wait for more bytes, not the whole body: a server that
        // sends a byte now and then never reaches it. So each wait gets at most the time that
        // the deadline leaves. (Should the option not take, the check before the next wait still
        // ends the fetch.)
        const int receiveLimit =
            nextReceiveTimeoutMilliseconds(phaseMilliseconds, deadline.remaining());
        if (receiveLimit == 0)
            return BodyEnd::outOfTime;
        const bool cutShort = receiveLimit < phaseMilliseconds;
        if (cutShort)
            setDwordOption(request, WINHTTP_OPTION_RECEIVE_TIMEOUT, receiveLimit);

        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request, &available))
            return cutShort ? BodyEnd::outOfTime : BodyEnd::complete;
        if (available < 1)
            return BodyEnd::complete;
        const size_t start = body.size();
        char* room = growBody(body, available);
        if (room == nullptr)
            return BodyEnd::tooLarge;
        DWORD read = 0;
        if (!WinHttpReadData(request, room, available, &read)) {
            body.resize(start);
            return cutShort ? BodyEnd::outOfTime : BodyEnd::readFailed;
        }
        body.resize(start + read);
    }
}

// A response header as WinHttp gives it (`info` is one of WINHTTP_QUERY_...); nothing when the
// response has none.
std::optional<std::wstring> queryHeader(HINTERNET request, DWORD info) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &size, WINHTTP_NO_HEADER_INDEX);
    std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (!WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, buffer.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    buffer.resize(size / sizeof(wchar_t));
    return buffer;
}

// Whether the response's headers announce a body past the body limit.
bool announcesTooMuch(HINTERNET request, int method) {
    DWORD status = 0;
    DWORD size = sizeof status;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                        WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
    const std::optional<std::wstring> length = queryHeader(request, WINHTTP_QUERY_CONTENT_LENGTH);
    return length && announcesBodyPastLimit(fromWide(*length), method, static_cast<int>(status));
}

std::string fail(HttpApiCall& call, const char* message) {
    call.status = message;
    return {};
}

}  // namespace

std::string WinHttpApiClient::fetch(HttpApiCall& call) {
    const FetchDeadline deadline(FetchDeadline::Clock::now(),
                                 apiClientTotalTime(call.timeoutSeconds));
    if (!WinHttpCheckPlatform())
        return fail(call, "700 当前系统不支持WinHttp服务!");

    const std::wstring url = toWide(call.url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts))
        return fail(call, "701 解析URL地址失败!");
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring target(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (target.empty())
        target = L"/";
    target.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);

    InternetHandle session;
    if (call.proxy.empty()) {
        session.reset(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0));
    } else {
        // A plain request names its proxy for the http scheme; a secure one tunnels through it.
        const std::wstring proxy = toWide(secure ? call.proxy : "http=" + call.proxy);
        session.reset(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy.c_str(),
                                  WINHTTP_NO_PROXY_BYPASS, 0));
    }
    if (!session)
        return fail(call, "702 创建WinHttp会话失败!");

    const int timeout = apiClientTimeoutMilliseconds(call.timeoutSeconds);
    if (!WinHttpSetTimeouts(session.get(), timeout, timeout, timeout, timeout))
        return fail(call, "705 设置超时时间失败!");

    InternetHandle connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    if (!connection)
        return fail(call, "703 创建WinHttp连接失败!");

    const std::wstring verb = toWide(methodVerb(call.method));
    InternetHandle request(WinHttpOpenRequest(
        connection.get(), verb.c_str(), target.c_str(), nullptr, WINHTTP_NO_REFERER,
        WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request)
        return fail(call, "704 创建WinHttp请求失败!");
    // The limit also bounds the wait for the response headers: WinHttp keeps a separate limit for
    // that (90 seconds on Windows, none on Wine) which the four limits above do not reach.
    setDwordOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, timeout);

    if (!call.serverUser.empty() && !call.serverPassword.empty() &&
        !setBasicCredentials(request.get(), WINHTTP_AUTH_TARGET_SERVER, call.serverUser,
                             call.serverPassword)) {
        return fail(call, "707 设置代理凭证失败!");
    }
    if (!call.proxyUser.empty() && !call.proxyPassword.empty() &&
        !setBasicCredentials(request.get(), WINHTTP_AUTH_TARGET_PROXY, call.proxyUser,
                             call.proxyPassword)) {
        return fail(call, "707 设置代理凭证失败!");
    }

    // Without cookies to send WinHttp's own cookie handling is switched off; with them,
    // certificate revocation checking is switched on.
    const bool featureSet =
        call.cookies.empty()
            ? setDwordOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_COOKIES)
            : setDwordOption(request.get(), WINHTTP_OPTION_ENABLE_FEATURE,
                             WINHTTP_ENABLE_SSL_REVOCATION);
    if (!featureSet)
        return fail(call, "708 禁止自动设置Cookies失败!");

    if (call.noRedirect &&
        !setDwordOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_REDIRECTS)) {
        return fail(call, "709 重定向设置失败!");
    }
    // A page asked for over HTTPS never comes over plain HTTP. WinHttp's default already, set
    // here so that the rule does not rest on a default.
    if (!setDwordOption(request.get(), WINHTTP_OPTION_REDIRECT_POLICY,
                        WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP)) {
        return fail(call, "709 重定向设置失败!");
    }

    const std::wstring headers = toWide(buildApiRequestHeaders(
        call.headers, call.method, call.cookies, call.addDefaultHeaders, call.normalizeHeaders));
    // WinHttp refuses an empty header text; with nothing to add there is nothing to refuse.
    if (!headers.empty() &&
        !WinHttpAddRequestHeaders(request.get(), headers.c_str(),
                                  static_cast<DWORD>(headers.size()), WINHTTP_ADDREQ_FLAG_ADD)) {
        return fail(call, "710 设置协议头失败!");
    }

    std::string& payload = call.bodyBytes.empty() ? call.body : call.bodyBytes;
    const DWORD payloadSize = static_cast<DWORD>(payload.size());
    if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                            payload.empty() ? WINHTTP_NO_REQUEST_DATA : payload.data(), payloadSize,
                            payloadSize, 0)) {
        return fail(call, "711 发送请求失败!");
    }
    if (!WinHttpReceiveResponse(request.get(), nullptr))
        return fail(call, "712 服务器未响应!");

    // No partial body passes for a whole one: a body past the limit fails the fetch like a broken
    // connection, when its headers announce it before any of it is read.
    if (announcesTooMuch(request.get(), call.method))
        return fail(call, "713 读取数据失败!");
    std::string body;
    switch (readBody(request.get(), timeout, deadline, body)) {
        case BodyEnd::complete:
            break;
        case BodyEnd::readFailed:
            // Processing goes on with what was read; the status line replaces this text.
            call.status = "713 读取数据失败!";
            break;
        case BodyEnd::tooLarge:
        case BodyEnd::outOfTime:
            // No partial body passes for a whole one: the fetch fails like a broken connection.
            return fail(call, "713 读取数据失败!");
    }
    const std::optional<std::wstring> rawHeaders =
        queryHeader(request.get(), WINHTTP_QUERY_RAW_HEADERS_CRLF);
    if (!rawHeaders)
        return {};
    return applyApiResponse(call, fromWide(*rawHeaders), std::move(body));
}

}  // namespace vextral
