// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

#include <vector>

#include "core/machine_facts.h"

namespace vextral {
namespace {

// The system's adapter list: first the size it needs, then the list; empty when it cannot be
// read.
std::vector<unsigned char> adapterList() {
    // With no buffer the call fails by design and only writes the needed size; a size still at 0
    // means there is nothing to fetch.
    ULONG size = 0;
    GetAdaptersInfo(nullptr, &size);
    if (size == 0) {
        return {};
    }
    std::vector<unsigned char> buffer(size);
    // The list can grow between the two calls. The buffer is then too small, this call fails, and
    // the result is empty as for any other failure.
    if (GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size) !=
        ERROR_SUCCESS) {
        return {};
    }
    return buffer;
}

// The entries are linked by pointers into the same buffer, so the vector must stay alive during
// the walk. The temporary that the callers pass lives until the whole call is over.
template <typename Visit>
void forEachAdapter(const std::vector<unsigned char>& list, Visit visit) {
    if (list.empty()) {
        return;
    }
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_INFO*>(list.data()); adapter != nullptr;
         adapter = adapter->Next) {
        visit(*adapter);
    }
}

// Holds no state: each question reads the adapter list anew, so a later call sees adapters that
// came or went.
class SystemMachineFacts final : public MachineFacts {
  public:
    std::vector<std::string> adapterDescriptions() const override {
        std::vector<std::string> descriptions;
        forEachAdapter(adapterList(), [&](const IP_ADAPTER_INFO& adapter) {
            descriptions.emplace_back(adapter.Description);
        });
        return descriptions;
    }

    std::vector<std::string> localAddresses() const override {
        std::vector<std::string> addresses;
        forEachAdapter(adapterList(), [&](const IP_ADAPTER_INFO& adapter) {
            // One adapter can carry several addresses. The first entry lies inside the adapter
            // record itself, the others follow through Next.
            for (const IP_ADDR_STRING* entry = &adapter.IpAddressList; entry != nullptr;
                 entry = entry->Next) {
                const std::string address = entry->IpAddress.String;
                // An adapter without an address lists "0.0.0.0".
                if (!address.empty() && address != "0.0.0.0") {
                    addresses.push_back(address);
                }
            }
        });
        return addresses;
    }
};

}  // namespace

MachineFacts& systemMachineFacts() {
    static SystemMachineFacts facts;
    return facts;
}

}  // namespace vextral
