#pragma once

#include <string>
#include <vector>

namespace vextral {

// What the launcher asks about the machine it runs on. The Windows build provides the system's
// answers (systemMachineFacts), tests a fake.
class MachineFacts {
  public:
    virtual ~MachineFacts() = default;

    // The descriptions of the machine's IPv4 network adapters, in the system's list order, as
    // the system gives them (ANSI); empty when there is none or the list cannot be read.
    virtual std::vector<std::string> adapterDescriptions() const = 0;

    // The machine's own IPv4 addresses, dotted, in the system's adapter order; empty when there
    // is none or the list cannot be read. Taken from the adapters themselves, so no host name
    // (of whatever length) stands between the machine and its addresses.
    virtual std::vector<std::string> localAddresses() const = 0;
};

// The system's answers, from the IP Helper. Windows build only.
MachineFacts& systemMachineFacts();

}  // namespace vextral
