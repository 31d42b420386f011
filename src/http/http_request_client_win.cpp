// The request-object client over "WinHttp.WinHttpRequest.5.1", driven through IDispatch. A call
// of the object that fails yields nothing and the request goes on, as the object's callers
// expect.
#include <windows.h>

#include <httprequestid.h>
#include <objbase.h>

#include "http/base64.h"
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
constexpr int kCredentialsForProxy = 1;     // HTTPREQUEST_SETCREDENTIALS_FOR_PROXY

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
        if (owned_)
            object_->Release();
    }
    RequestObject(const RequestObject&) = delete;
    RequestObject& operator=(const RequestObject&) = delete;

    explicit operator bool() const { return object_ != nullptr; }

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
};

template <typename... Values>
std::vector<Variant> args(Values&&... values) {
    std::vector<Variant> arguments;
    (arguments.push_back(std::forward<Values>(values)), ...);
    return arguments;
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
    request.call(DISPID_HTTPREQUEST_OPEN, args(Variant::text(methodVerb(call.method)),
                                               Variant::text(call.url), Variant::boolean(false)));
    if (call.noRedirect) {
        request.put(DISPID_HTTPREQUEST_OPTION,
                    args(Variant::integer(kOptionEnableRedirects), Variant::boolean(false)));
    }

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

    request.call(
        DISPID_HTTPREQUEST_SEND,
        args(call.bodyBytes.empty() ? Variant::text(call.body) : Variant::bytes(call.bodyBytes)));

    Variant body;
    request.get(DISPID_HTTPREQUEST_RESPONSEBODY, body);
    Variant headers;
    request.call(DISPID_HTTPREQUEST_GETALLRESPONSEHEADERS, {}, &headers);
    call.receivedHeaders = headers.asText();
    Variant status;
    call.statusCode = SUCCEEDED(request.get(DISPID_HTTPREQUEST_STATUS, status))
                          ? static_cast<int>(status.asInteger())
                          : 0;
    applyRequestObjectCookies(call);
    return body.asBytes();
}

}  // namespace vextral
