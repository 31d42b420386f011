#include "app/admin_check_win.h"

#include <windows.h>

#include "core/unique_handle_win.h"

namespace vextral {

bool isNtAdmin() {
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID sid = nullptr;
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                  DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &sid)) {
        return false;
    }
    const UniqueSid administrators(sid);
    // Without a token handle the check uses the calling thread's impersonation token or, when
    // there is none, the process token; a group held for deny only does not count.
    BOOL member = FALSE;
    return CheckTokenMembership(nullptr, administrators.get(), &member) && member;
}

}  // namespace vextral
