#pragma once

#include "http/http_request_client.h"

namespace vextral {

// HttpRequestClient over the "WinHttp.WinHttpRequest.5.1" COM object.
class WinHttpRequestClient final : public HttpRequestClient {
  public:
    std::string fetch(HttpRequestCall& call) override;
};

}  // namespace vextral
