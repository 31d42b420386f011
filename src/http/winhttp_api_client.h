#pragma once

#include "http/http_api_client.h"

namespace vextral {

// HttpApiClient over the WinHttp functions (WinHttpOpen and its companions).
class WinHttpApiClient final : public HttpApiClient {
  public:
    std::string fetch(HttpApiCall& call) override;
};

}  // namespace vextral
