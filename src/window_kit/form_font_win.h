#pragma once

#include "core/unique_handle_win.h"

namespace vextral {

// The font of the launcher's forms: 9-point SimSun (12 pixels high at 96 DPI, scaled to `dpi`),
// the usual face of Chinese forms; Wine maps it to an installed CJK font.
UniqueFont createFormFont(int dpi);

}  // namespace vextral
