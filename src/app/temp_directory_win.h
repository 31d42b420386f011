#pragma once

#include <optional>
#include <string>

namespace vextral {

// The user's temporary directory as the system gives it (GetTempPathW), wide, of any length; it
// ends in a backslash when the system's answer does. nullopt when the system cannot give it: the
// launcher then has no place for its companion programs and must not guess one.
std::optional<std::wstring> temporaryDirectory();

}  // namespace vextral
