#pragma once

namespace vextral {

// Gap between the main window's right edge and a side window beside it.
inline constexpr int kSideWindowGap = 5;

}  // namespace vextral
