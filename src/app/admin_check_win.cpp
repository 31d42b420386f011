#include "app/admin_check_win.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

#include "core/process_list.h"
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

namespace {

// This process's arguments as its command line holds them: everything after the program's name,
// which is quoted or runs to the first blank.
std::wstring ownArguments() {
    std::wstring_view line = GetCommandLineW();
    if (!line.empty() && line.front() == L'"') {
        const std::size_t closing = line.find(L'"', 1);
        line.remove_prefix(closing == std::wstring_view::npos ? line.size() : closing + 1);
    } else {
        const std::size_t blank = line.find_first_of(L" \t");
        line.remove_prefix(blank == std::wstring_view::npos ? line.size() : blank);
    }
    const std::size_t first = line.find_first_not_of(L" \t");
    return std::wstring(first == std::wstring_view::npos ? std::wstring_view()
                                                         : line.substr(first));
}

}  // namespace

bool restartElevated() {
    return startElevatedCopy(ownArguments());
}

bool startElevatedCopy(const std::wstring& arguments) {
    const std::wstring program = ownExecutablePath();
    SHELLEXECUTEINFOW run{};
    run.cbSize = sizeof(run);
    run.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    run.lpVerb = L"runas";
    run.lpFile = program.c_str();
    run.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
    run.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&run) != FALSE;
}

}  // namespace vextral
