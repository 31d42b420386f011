// The request-object client over "WinHttp.WinHttpRequest.5.1", driven through IDispatch. A call
// of the object that fails yields nothing and the request goes on, as the object's callers
// expect.
#include <windows.h>

#include <httprequestid.h>
#include <objbase.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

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

// The request object's own interface as httprequest.idl declares it (MinGW has no header for
// it), up to the one method called through it: WaitForResponse. Through IDispatch its result is
// lost under Wine (8.0), where a wait that begins after the response has arrived returns without
// setting it (it reads as false); called directly, a result set beforehand stays. Outside the
// anonymous namespace: for a type only this file can see, the compiler knows that nothing
// implements the methods and turns their calls into traps.
struct WinHttpRequestInterface : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE SetProxy(LONG setting, VARIANT server, VARIANT bypass) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCredentials(BSTR user, BSTR password, LONG flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Open(BSTR method, BSTR url, VARIANT async) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetRequestHeader(BSTR header, BSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetResponseHeader(BSTR header, BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAllResponseHeaders(BSTR* headers) = 0;
    virtual HRESULT STDMETHODCALLTYPE Send(VARIANT body) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Status(LONG* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_StatusText(BSTR* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ResponseText(BSTR* body) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ResponseBody(VARIANT* body) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ResponseStream(VARIANT* body) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Option(LONG option, VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Option(LONG option, VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WaitForResponse(VARIANT timeout, VARIANT_BOOL* succeeded) = 0;
};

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

    HRESULT queryInterface(const IID& id, void** found) {
        return object_->QueryInterface(id, found);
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

// A COM interface pointer of our own, released when it goes.
struct ComReleaser {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <typename Interface>
using ComPointer = std::unique_ptr<Interface, ComReleaser>;

// IID_IWinHttpRequest
constexpr IID kWinHttpRequestInterface = {
    0x016fe2ec, 0xb2c8, 0x45f8, {0xb2, 0x3b, 0x39, 0xe5, 0x3a, 0x75, 0x39, 0x6b}};

// Whether the response's headers are in and announce a body past the body limit. Nothing while
// they are not in yet.
std::optional<bool> announcesTooMuch(RequestObject& request, int method) {
    Variant status;
    if (FAILED(request.get(DISPID_HTTPREQUEST_STATUS, status)))
        return std::nullopt;
    Variant length;
    request.call(DISPID_HTTPREQUEST_GETRESPONSEHEADER, args(Variant::text("Content-Length")),
                 &length);
    // Wine (8.0) counts the terminating zero in the header's length.
    std::string value = length.asText();
    value.resize(std::min(value.find('\0'), value.size()));
    return announcesBodyPastLimit(value, method, static_cast<int>(status.asInteger()));
}

// Waits for the whole response until the deadline, which was taken before Send: the time limit
// holds for the whole fetch, also where the object's own limits do not (Wine's object waits for
// the response's headers without any). The object takes in the whole body before it
// hands out any of it, and offers no safe look at it meanwhile, so the wait first goes in slices
// of a second, looking after each whether the response headers are in: when they announce a body
// past the body limit the request ends then, before the body arrives (a body that announces no
// length is bounded only by the time while it arrives); once they have been looked at, the rest
// of the time is waited at once. Each wait blocks in the object until the response arrives or the
// slice ends: under Wine (8.0) only a response that arrives during a wait leaves the object ready
// for its next request. When the response has not arrived in time, announces too much or the
// request failed, the request is aborted, so that the object stops receiving (and a caller's
// object can be opened again). Under Wine (8.0) a read that was pending at the abort can still
// complete afterwards (see RequestObject::abort): a request object made at that moment may then
// fail.
bool waitForResponse(RequestObject& request, int method, const FetchDeadline& deadline) {
    void* found = nullptr;
    request.queryInterface(kWinHttpRequestInterface, &found);
    const ComPointer<WinHttpRequestInterface> direct(static_cast<WinHttpRequestInterface*>(found));
    bool headersLookedAt = false;
    while (direct) {
        // The object waits in whole seconds: the time left, rounded up (Send returns at once for
        // an asynchronous request, so little of the last second is lost).
        const long long left = (deadline.remaining().count() + 999) / 1000;
        if (left <= 0) {
            break;
        }
        const int slice = headersLookedAt ? static_cast<int>(left) : 1;
        Variant timeout = Variant::integer(slice);
        VARIANT_BOOL arrived = VARIANT_TRUE;  // stays so when the response arrived before the wait
        if (FAILED(direct->WaitForResponse(*timeout.get(), &arrived)))
            break;
        if (arrived != VARIANT_FALSE)
            return true;
        if (!headersLookedAt) {
            const std::optional<bool> tooMuch = announcesTooMuch(request, method);
            headersLookedAt = tooMuch.has_value();
            if (tooMuch.value_or(false))
                break;
        }
    }
    request.abort();
    return false;
}

// The body of the response that has arrived, read from the object's stream up to the body limit;
// nothing when it is longer. A body the object cannot hand out is empty.
std::optional<std::string> responseBody(RequestObject& request) {
    Variant value;
    if (FAILED(request.get(DISPID_HTTPREQUEST_RESPONSESTREAM, value)))
        return std::string();
    VARIANT& raw = *value.get();
    IUnknown* unknown = raw.vt == VT_UNKNOWN ? raw.punkVal : nullptr;
    void* found = nullptr;
    if (unknown == nullptr || FAILED(unknown->QueryInterface(IID_IStream, &found)))
        return std::string();
    const ComPointer<IStream> stream(static_cast<IStream*>(found));
    constexpr std::size_t kPiece = 64 * 1024;
    std::string body;
    for (;;) {
        const std::size_t wanted = std::min(kPiece, kResponseBodyLimit - body.size());
        if (wanted == 0) {
            // At the limit: the body fits only when nothing more follows.
            char more = 0;
            ULONG read = 0;
            stream->Read(&more, 1, &read);
            if (read != 0)
                return std::nullopt;
            return body;
        }
        const std::size_t start = body.size();
        char* room = growBody(body, wanted);
        ULONG read = 0;
        const HRESULT result = stream->Read(room, static_cast<ULONG>(wanted), &read);
        body.resize(start + read);
        if (FAILED(result) || read == 0)
            return body;
    }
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
    if (waitForResponse(request, call.method, deadline)) {
        if (std::optional<std::string> body = responseBody(request)) {
            result = std::move(*body);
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
