#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/write_result.h"

namespace vextral {

// Text values below HKEY_LOCAL_MACHINE in the 32-bit registry view. Key and value names are GBK.
// Texts are GBK, or wide for texts that hold paths (the registry keeps UTF-16, so a wide text is
// stored and read back unchanged). Windows build only.

// The value's text: REG_SZ as stored, REG_EXPAND_SZ with its environment references expanded,
// the empty text for any other type. nullopt when the key or the value does not exist.
std::optional<std::string> readMachineText(std::string_view key, std::string_view valueName);
std::optional<std::wstring> readMachineWideText(std::string_view key, std::string_view valueName);
// Several values of one key, opened once, in the order of the names; each as readMachineText.
std::vector<std::optional<std::string>> readMachineTexts(std::string_view key,
                                                         std::span<const std::string> valueNames);

// Stores the text as REG_SZ, creating the key and any missing parent keys. When the key cannot be
// created or the value not set, the result holds the system's wording of why.
WriteResult writeMachineText(std::string_view key, std::string_view valueName,
                             std::string_view text);
WriteResult writeMachineWideText(std::string_view key, std::string_view valueName,
                                 std::wstring_view text);

// Deletes the value. Only a value or key that does not exist counts as deleted; any other
// failure (access denied, for one) gives false.
bool deleteMachineValue(std::string_view key, std::string_view valueName);

// Creates the key when it is missing, and gives it (new or old) the access list of `sddl`, a
// security descriptor's text; subkeys made later inherit what it lets them. False when it cannot.
bool protectMachineKey(std::string_view key, std::wstring_view sddl);

}  // namespace vextral
