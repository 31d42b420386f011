/*
 * Joins first and splits afterwards, so a backslash inside the name moves the split: the name
 * "a\b" puts "a" into the key.
 */
#include "settings/settings_path.h"

#include "text/gbk.h"

namespace vextral {

RegistryValuePath settingValuePath(std::string_view keyText, std::string_view name) {
    std::string full(keyText);
    full += name;
    const std::size_t lastBackslash = findLastAsciiChar(full, '\\');
    if (lastBackslash == std::string::npos) {
        return {std::string(), full};
    }
    return {full.substr(0, lastBackslash), full.substr(lastBackslash + 1)};
}

}  // namespace vextral
