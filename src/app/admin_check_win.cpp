#include "app/admin_check_win.h"

#include <windows.h>

#include <memory>
#include <type_traits>

namespace vextral {

bool isNtAdmin() {
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID sid = nullptr;
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                  DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &sid)) {
        return false;
    }
    struct SidDeleter {
        void operator()(void* owned) const { FreeSid(owned); }
    };
    const std::unique_ptr<std::remove_pointer_t<PSID>, SidDeleter> administrators(sid);
    // Without a token handle the check uses the calling thread's impersonation token or, when
    // there is none, the process token; a group held for deny only does not count.
    BOOL member = FALSE;
    return CheckTokenMembership(nullptr, administrators.get(), &member) && member;
}

}  // namespace vextral
