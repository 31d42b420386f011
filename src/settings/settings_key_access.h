#pragma once

#include <string_view>

namespace vextral {

// Who may open the settings key, as a security descriptor's text: administrators and SYSTEM, with
// full control of the key and its subkeys, and no one else. The list is protected, so that what
// the software branch grants everyone (Users: read) does not reach it: the settings hold the
// extra options, and with them often the VPN's key.
inline constexpr std::wstring_view kSettingsKeyAccess = L"D:P(A;OICI;KA;;;BA)(A;OICI;KA;;;SY)";

}  // namespace vextral
