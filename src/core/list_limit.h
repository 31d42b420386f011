#pragma once

namespace vextral {

// The most entries a list takes from one outside source: the peer rows of a group, the server
// entries of the web list, the custom servers stored in the settings. No real group or list comes
// near it; a reply can hold millions of items (an 8 MiB array of empty objects), and each entry
// becomes a row or an item of a control. Past the limit the first entries are taken.
inline constexpr int kListEntryLimit = 4096;

}  // namespace vextral
