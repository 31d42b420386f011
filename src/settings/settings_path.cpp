#include "settings/settings_path.h"

namespace vextral {

RegistryValuePath settingValuePath(std::string_view keyText, std::string_view name) {
    std::string full(keyText);
    full += name;
    std::size_t lastBackslash = std::string::npos;
    for (std::size_t i = 0; i < full.size(); ++i) {
        const auto byte = static_cast<unsigned char>(full[i]);
        if (byte == '\\') {
            lastBackslash = i;
        } else if (byte >= 0x81 && byte <= 0xFE && i + 1 < full.size()) {
            ++i;  // the trail byte of a double-byte character
        }
    }
    if (lastBackslash == std::string::npos) {
        return {std::string(), full};
    }
    return {full.substr(0, lastBackslash), full.substr(lastBackslash + 1)};
}

}  // namespace vextral
