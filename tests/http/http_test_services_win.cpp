// Reads the test services' ports and makes Wine trust the test certificate authority for the
// duration of the test run (added to the machine's ROOT store, removed at the end).
#include "http_test_services_win.h"

#include <windows.h>

#include <wincrypt.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace vextral::testing {
namespace {

int portFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::atoi(value) : 0;
}

// Builds the chain with the default engine, at the current time and without a revocation check. A
// single error bit, such as an untrusted root, makes the result false, and so does a chain that
// cannot be built at all.
bool chainIsTrusted(PCCERT_CONTEXT certificate) {
    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof parameters;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    if (!CertGetCertificateChain(nullptr, certificate, nullptr, nullptr, &parameters, 0, nullptr,
                                 &chain)) {
        return false;
    }
    const bool trusted = chain->TrustStatus.dwErrorStatus == CERT_TRUST_NO_ERROR;
    CertFreeCertificateChain(chain);
    return trusted;
}

class TrustedTestAuthority : public ::testing::Environment {
  public:
    // A failed assertion returns from here at once, so the members may still be null when TearDown
    // runs and authorityTrusted stays false.
    void SetUp() override {
        const char* file = std::getenv("VEXTRAL_TEST_CA_FILE");
        ASSERT_NE(file, nullptr) << "run through run_http_client_tests.sh";
        std::ifstream in(file, std::ios::binary);
        const std::string der((std::istreambuf_iterator<char>(in)), {});
        ASSERT_FALSE(der.empty()) << file;
        store_ =
            CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT");
        ASSERT_NE(store_, nullptr);
        // The context handed back belongs to the copy inside the store, which is the one TearDown
        // must delete. Replacing an existing entry lets the call succeed when an earlier run left
        // the certificate behind.
        ASSERT_TRUE(CertAddEncodedCertificateToStore(
            store_, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
            static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, &added_));
        // The answer is recorded, not asserted, so tests that need the authority can skip where
        // the chain still fails.
        authorityTrusted = chainIsTrusted(added_);
    }
    void TearDown() override {
        if (added_ != nullptr)
            CertDeleteCertificateFromStore(added_);  // frees the context too
        if (store_ != nullptr)
            CertCloseStore(store_, 0);
    }

  private:
    HCERTSTORE store_ = nullptr;
    PCCERT_CONTEXT added_ = nullptr;
};

// Registration happens during static initialisation, before the tests start. GoogleTest owns the
// object from here on, so nothing deletes it.
[[maybe_unused]] ::testing::Environment* const authority =
    ::testing::AddGlobalTestEnvironment(new TrustedTestAuthority);

}  // namespace

bool authorityTrusted = false;

// Wine's ntdll exports this function and the Windows one does not.
bool runningOnWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string HttpTestServices::httpUrl(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(http) + path;
}

std::string HttpTestServices::httpsUrl(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(https) + path;
}

std::string HttpTestServices::proxyAddress() const {
    return "127.0.0.1:" + std::to_string(proxy);
}

// The environment is read once, on the first call; later changes to it are not seen.
const HttpTestServices& httpTestServices() {
    static const HttpTestServices services{
        .http = portFromEnvironment("VEXTRAL_TEST_HTTP_PORT"),
        .https = portFromEnvironment("VEXTRAL_TEST_HTTPS_PORT"),
        .untrusted = portFromEnvironment("VEXTRAL_TEST_UNTRUSTED_PORT"),
        .proxy = portFromEnvironment("VEXTRAL_TEST_PROXY_PORT"),
        .silent = portFromEnvironment("VEXTRAL_TEST_SILENT_PORT"),
        .closed = portFromEnvironment("VEXTRAL_TEST_CLOSED_PORT"),
        .loopbackOnly = std::getenv("VEXTRAL_TEST_LOOPBACK_ONLY") != nullptr,
    };
    return services;
}

// Splits an echo at its first blank line: "A\r\nH: 1\r\n\r\nxy" gives the request line "A", the
// header H with "1" and the body "xy". Without a blank line the whole text is the head and the
// body is empty.
EchoedRequest parseEcho(const std::string& echo) {
    EchoedRequest request;
    size_t end = echo.find("\r\n\r\n");
    std::string head = echo.substr(0, end);
    request.body = end == std::string::npos ? "" : echo.substr(end + 4);
    size_t at = 0;
    bool first = true;
    // An offset equal to the size is still valid for substr and gives an empty last line; the step
    // of two then ends the loop.
    while (at <= head.size()) {
        size_t lineEnd = head.find("\r\n", at);
        if (lineEnd == std::string::npos)
            lineEnd = head.size();
        std::string line = head.substr(at, lineEnd - at);
        if (first) {
            request.requestLine = line;
            first = false;
        } else if (size_t colon = line.find(": "); colon != std::string::npos) {
            // Names keep their case, and a repeated header keeps its last value.
            request.headers[line.substr(0, colon)] = line.substr(colon + 2);
        }
        at = lineEnd + 2;
    }
    return request;
}

}  // namespace vextral::testing
