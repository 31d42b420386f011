#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vextral {

// The control folder of the local stand-in for the maker's web service
// (tests/support/maker_web_service.py), named by run_e2e_tests.sh --web-service: the replies it
// gives and the requests it recorded.
class WebService {
  public:
    WebService();
    bool available() const { return !folder_.empty(); }

    // The body of the reply NAME (server_list, version, edges), after a delay when one is given.
    void reply(const std::wstring& name, const std::string& body, double delaySeconds = 0);
    // Offline: every connection is dropped unanswered.
    void setOffline(bool offline);
    void forgetRequests();

    struct Request {
        std::string method;
        std::string path;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string cookie;  // empty: none sent
        bool hasCookie = false;
    };
    std::vector<Request> requests(const std::string& forPath) const;

  private:
    std::wstring path(const std::wstring& name) const { return folder_ + L"\\" + name; }
    void write(const std::wstring& name, const std::string& bytes);
    std::wstring folder_;
};

}  // namespace vextral
