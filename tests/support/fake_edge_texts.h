/*
 * Shares the help texts; extern gives these constants external linkage.
 */
#pragma once

namespace vextral::fake_edge {

extern const char* const kDetailedHelpHead;
extern const char* const kDetailedHelpTail;
extern const char* const kQuickReference;

}  // namespace vextral::fake_edge
