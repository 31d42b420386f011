// The request-object client over "WinHttp.WinHttpRequest.5.1", driven through IDispatch. A call
// of the object that fails yields nothing and the request goes on, as the object's callers
// expect.
#include <windows.h>

#include <httprequestid.h>
#include <objbase.h>

#include "http/base64.h"
#include "http/body_limit.h"
#include "http/client_responses.h"
#include "http/com_initialization_win.h"
#include "http/com_variant_win.h"
#include "http/cookie_text.h"
#include "http/http_method.h"
#include "http/request_headers.h"
#include "http/time_limits.h"
#include "http/winhttp_request_client.h"

namespace vextral {
namespace {

constexpr LONG kProxySettingProxy = 2;      // HTTPREQUEST_PROXYSETTING_PROXY
constexpr LONG kOptionEnableRedirects = 6;  // WinHttpRequestOption_EnableRedirects
// WinHttpRequestOption_EnableHttpsToHttpRedirects
constexpr LONG kOptionEnableHttpsToHttpRedirects = 12;
constexpr int kCredentialsForProxy = 1;  // HTTPREQUEST_SETCREDENTIALS_FOR_PROXY

// The caller's object, or a new one released when the call ends.
class RequestObject {
  public:
    explicit RequestObject(IDispatch* given) : object_(given) {
        if (object_ != nullptr)
            return;
        CLSID classId;
        if (FAILED(CLSIDFromProgID(L"WinHttp.WinHttpRequest.5.1", &classId)))
            return;
        void* created = nullptr;
        if (SUCCEEDED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                       &created))) {
            object_ = static_cast<IDispatch*>(created);
            owned_ = true;
        }
    }
    ~RequestObject() {
        if (owned_ && !aborted_)
            object_->Release();
    }
    RequestObject(const RequestObject&) = delete;
    RequestObject& operator=(const RequestObject&) = delete;

    explicit operator bool() const { return object_ != nullptr; }

    // Aborts the request. An object of our own is then never released: under Wine (8.0) a read
    // that was pending at the abort can still complete afterwards into the object's memory, and
    // once the object is released that write corrupts the heap and crashes the process. One
    // object is kept per aborted request (a failed or timed-out fetch), a small price for that.
    void abort() {
        call(DISPID_HTTPREQUEST_ABORT, {});
        aborted_ = true;
    }

    HRESULT call(DISPID member, std::vector<Variant> arguments, Variant* result = nullptr) {
        return invokeDispatch(object_, member, DISPATCH_METHOD, arguments, result);
    }
    HRESULT get(DISPID member, Variant& result) {
        std::vector<Variant> none;
        return invokeDispatch(object_, member, DISPATCH_PROPERTYGET, none, &result);
    }
    HRESULT put(DISPID member, std::vector<Variant> arguments) {
        return invokeDispatch(object_, member, DISPATCH_PROPERTYPUT, arguments);
    }
    void setHeader(const std::string& name, const std::string& value) {
        std::vector<Variant> arguments;
        arguments.push_back(Variant::text(name));
        arguments.push_back(Variant::text(value));
        call(DISPID_HTTPREQUEST_SETREQUESTHEADER, std::move(arguments));
    }

  private:
    IDispatch* object_;
    bool owned_ = false;
    bool aborted_ = false;
};

template <typename... Values>
std::vector<Variant> args(Values&&... values) {
    std::vector<Variant> arguments;
    (arguments.push_back(std::forward<Values>(values)), ...);
    return arguments;
}

// Waits for the whole response until the deadline, which was taken before Send: the time limit
// holds for the whole fetch, also where the object's own limits do not (Wine's object waits for
// the response's headers without any). When the response has not arrived by then, or the request
// failed, the request is aborted, so that the object stops receiving (and a caller's object can
// be opened again). Under Wine (8.0) a read that was pending at the abort can still complete
// afterwards (see RequestObject::abort): a request object made at that moment may then fail.
bool waitForResponse(RequestObject& request, const FetchDeadline& deadline) {
    // The object waits in whole seconds: the time left, rounded up (Send returns at once for an
    // asynchronous request, so little of the last second is lost).
    const long long secondsLeft = (deadline.remaining().count() + 999) / 1000;
    if (secondsLeft > 0) {
        Variant arrived;
        const HRESULT result =
            request.call(DISPID_HTTPREQUEST_WAITFORRESPONSE,
                         args(Variant::integer(static_cast<int>(secondsLeft))), &arrived);
        if (SUCCEEDED(result) && arrived.asInteger() != 0)
            return true;
    }
    request.abort();
    return false;
}

}  // namespace

std::string WinHttpRequestClient::fetch(HttpRequestCall& call) {
    ComInitialization com;
    RequestObject request(call.requestObject);
    if (!request)
        return {};

    if (std::optional<int> timeout = requestClientTimeoutMilliseconds(call.timeoutSeconds)) {
        request.call(DISPID_HTTPREQUEST_SETTIMEOUTS,
                     args(Variant::integer(*timeout), Variant::integer(*timeout),
                          Variant::integer(*timeout), Variant::integer(*timeout)));
    }
    if (!call.proxy.empty()) {
        request.call(DISPID_HTTPREQUEST_SETPROXY,
                     args(Variant::integer(kProxySettingProxy), Variant::text(call.proxy)));
    }
    // Asynchronous, so that WaitForResponse can bound the whole fetch: a synchronous Send returns
    // only when the last byte of the body has arrived, however slowly the server sends it.
    request.call(DISPID_HTTPREQUEST_OPEN, args(Variant::text(methodVerb(call.method)),
                                               Variant::text(call.url), Variant::boolean(true)));
    if (call.noRedirect) {
        request.put(DISPID_HTTPREQUEST_OPTION,
                    args(Variant::integer(kOptionEnableRedirects), Variant::boolean(false)));
    }
    // A page asked for over HTTPS never comes over plain HTTP. The object's default already, set
    // here so that the rule does not rest on a default.
    request.put(DISPID_HTTPREQUEST_OPTION,
                args(Variant::integer(kOptionEnableHttpsToHttpRedirects), Variant::boolean(false)));

    const std::string headerText = buildRequestObjectHeaders(
        call.headers, call.url, call.method, call.addDefaultHeaders, call.normalizeHeaders);

    if (!call.proxy.empty() && !call.proxyUser.empty()) {
        request.call(DISPID_HTTPREQUEST_SETCREDENTIALS,
                     args(Variant::text(call.proxyUser), Variant::text(call.proxyPassword),
                          Variant::integer(call.credentialMode)));
        if (call.credentialMode == kCredentialsForProxy)
            request.setHeader("Proxy-Authorization",
                              basicAuthorization(call.proxyUser, call.proxyPassword));
    }
    if (call.cookies) {
        *call.cookies = removeCookieMarkers(*call.cookies);
        request.setHeader("Cookie", *call.cookies);
    }
    for (const auto& [name, value] : requestObjectHeaderPairs(headerText))
        request.setHeader(name, value);

    const FetchDeadline deadline(
        FetchDeadline::Clock::now(),
        std::chrono::seconds(requestClientTotalSeconds(call.timeoutSeconds)));
    request.call(
        DISPID_HTTPREQUEST_SEND,
        args(call.bodyBytes.empty() ? Variant::text(call.body) : Variant::bytes(call.bodyBytes)));

    // A response that does not arrive in time, or whose body is past the body limit, fails the
    // fetch like a broken connection: no body, no headers, status 0.
    std::string result;
    call.receivedHeaders.clear();
    call.statusCode = 0;
    if (waitForResponse(request, deadline)) {
        Variant body;
        request.get(DISPID_HTTPREQUEST_RESPONSEBODY, body);
        // The object takes in the whole body before it hands out any of it, so a body past the
        // limit can only be refused here, before it is copied; how much the object takes in
        // meanwhile is bounded by the time limit.
        if (fitsBodyLimit(0, body.byteCount())) {
            result = body.asBytes();
            Variant headers;
            request.call(DISPID_HTTPREQUEST_GETALLRESPONSEHEADERS, {}, &headers);
            call.receivedHeaders = headers.asText();
            Variant status;
            if (SUCCEEDED(request.get(DISPID_HTTPREQUEST_STATUS, status)))
                call.statusCode = static_cast<int>(status.asInteger());
        }
    }
    applyRequestObjectCookies(call);
    return result;
}

}  // namespace vextral
