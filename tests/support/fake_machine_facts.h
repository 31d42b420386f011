#pragma once

#include <string>
#include <vector>

#include "core/machine_facts.h"

namespace vextral {

// A machine whose adapters a test lays out.
class FakeMachineFacts final : public MachineFacts {
  public:
    std::vector<std::string> adapterDescriptions() const override { return descriptions; }
    std::vector<std::string> localAddresses() const override { return addresses; }

    std::vector<std::string> descriptions;
    std::vector<std::string> addresses;
};

}  // namespace vextral
