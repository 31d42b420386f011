#pragma once

#include "core/unique_handle_win.h"

namespace vextral {

// The font of the launcher's forms: 9-point SimSun, the usual face of Chinese forms; Wine maps it
// to an installed CJK font.
UniqueFont createFormFont();

}  // namespace vextral
