#pragma once

namespace vextral {

// Ends the copies of the launcher that started before this one (terminateOtherInstances), and
// takes their icons out of the notification area: a copy ended from outside cannot remove its
// own, and the shell would keep showing it until the mouse passes over it.
void endOlderCopies();

}  // namespace vextral
