// A typed fixed address: the form check and the comparison with the machine's own addresses.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "edge/process/address_checks.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vextral;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first line is the typed address, the further lines the machine's own addresses.
    const std::string_view address = input.substr(0, input.find('\n'));
    std::vector<std::string> local;
    for (std::size_t at = address.size(); at < input.size();) {
        const std::size_t end = std::min(input.find('\n', at + 1), input.size());
        local.emplace_back(input.substr(at + 1, end - at - 1));
        at = end;
    }

    if (checkAddressForm(address)) {
        // Four parts, the first one exactly a private network's first number.
        FUZZ_CHECK(std::count(address.begin(), address.end(), '.') == 3);
        FUZZ_CHECK(address.starts_with("10.") || address.starts_with("172.") ||
                   address.starts_with("192."));
    }
    const bool conflicts = conflictsWithLocalAddress(address, local);
    if (conflicts)
        FUZZ_CHECK(std::count(address.begin(), address.end(), '.') == 3);
    FUZZ_CHECK(conflictsWithLocalAddress(address, {}) == false);
    return 0;
}
