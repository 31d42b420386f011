#pragma once

#include <string_view>

#include "edge/management_client.h"

namespace vextral {

// Whether a "communities" reply names the group.
bool namesCommunity(const ManagementReply& communities, std::string_view groupName);

// Asks only the run's own edge. n2n opens its sockets with SO_REUSEADDR, so another edge of the
// user (another VPN) can hold the same management port, and a request may reach either one: its
// registration would pass for ours, its peers for our group's, and our graceful stop would end
// it. So every request first asks "communities", and goes on only when the answer names the run's
// group; otherwise it comes back as NotOurEdge (or as the communities request ended, when that
// got no answer). A run without a group name is asked as it is.
AskEdge askingOnlyOwnEdge(AskEdge ask);

}  // namespace vextral
