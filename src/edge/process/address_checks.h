#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vextral {

// Whether a typed fixed address has the form the launcher accepts: four parts split at ".", the
// first exactly "10", "172" or "192", each later one with a leading number below 256. A part's
// value is its leading decimal number (blanks skipped, an optional sign, the digits up to the
// first other character; 0 without digits), so "10.0.0.5/24" passes.
bool checkAddressForm(std::string_view address);

// Whether the address lies in the /24 network of one of the machine's own addresses: both split
// at "." into four parts and the first three parts are equal as texts.
bool conflictsWithLocalAddress(std::string_view address,
                               const std::vector<std::string>& localAddresses);

}  // namespace vextral
