/*
 * One of the three facts is enough; an unread token, all false, has no rights.
 */
#include "core/process_rights.h"

namespace vextral {

bool runsWithAdministratorRights(const ProcessRights& rights) {
    return rights.elevated || rights.system || rights.administratorsEnabled;
}

}  // namespace vextral
