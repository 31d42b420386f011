#pragma once

#include <map>
#include <string>

namespace vextral::testing {

// The local web services that run_http_client_tests.sh started (tests/support/http_test_server.py)
// and what they answered.
struct HttpTestServices {
    int http = 0;               // plain HTTP
    int https = 0;              // HTTPS, certificate of the test authority
    int untrusted = 0;          // HTTPS, self-signed certificate nobody trusts
    int proxy = 0;              // forward proxy that answers every request itself
    int silent = 0;             // accepts connections and never answers
    int closed = 0;             // nothing listens
    bool loopbackOnly = false;  // the tests run where no name lookup can leave the machine

    std::string httpUrl(const std::string& path) const;
    std::string httpsUrl(const std::string& path) const;
    std::string proxyAddress() const;
};

const HttpTestServices& httpTestServices();

// Whether the system trusts the test certificate authority (set before the first test): Windows
// takes it from the ROOT store, Wine from the certificate folder the wrapper puts in place.
extern bool authorityTrusted;

bool runningOnWine();

// The request as an echoing service received it: the first line ("ORIGIN GET /echo HTTP/1.1"
// or "PROXY ..."), the headers by name, and the request body.
struct EchoedRequest {
    std::string requestLine;
    std::map<std::string, std::string> headers;
    std::string body;
};
EchoedRequest parseEcho(const std::string& echo);

}  // namespace vextral::testing
