#include "edge/process/edge_options_file_win.h"

#include <windows.h>

#include <sddl.h>

#include "core/random_text.h"
#include "core/unique_handle_win.h"

namespace vextral {
namespace {

// Administrators and SYSTEM full control, nothing inherited from the folder (which lets users
// read the companions it holds).
constexpr wchar_t kOptionsFileSddl[] = L"D:P(A;;FA;;;BA)(A;;FA;;;SY)";

struct LocalFreer {
    void operator()(void* memory) const { LocalFree(memory); }
};

}  // namespace

std::shared_ptr<TemporaryFile> writeEdgeOptionsFile(const std::wstring& folder,
                                                    std::string_view lines) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kOptionsFileSddl, SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
        return nullptr;
    }
    const std::unique_ptr<void, LocalFreer> ownedDescriptor(descriptor);
    SECURITY_ATTRIBUTES security{sizeof(security), descriptor, FALSE};
    const std::string name = randomText(24, kRandomDigits | kRandomLowerCase);
    std::wstring path = folder;
    if (!path.empty() && path.back() != L'\\') {
        path += L'\\';
    }
    path += L"run-" + std::wstring(name.begin(), name.end()) + L".conf";
    // CREATE_NEW: a file of that name someone made first is never written into.
    const HANDLE created = CreateFileW(path.c_str(), GENERIC_WRITE, 0, &security, CREATE_NEW,
                                       FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (created == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    bool written = false;
    {
        const UniqueHandle file(created);
        DWORD wrote = 0;
        written = WriteFile(file.get(), lines.data(), static_cast<DWORD>(lines.size()), &wrote,
                            nullptr) &&
                  wrote == lines.size();
    }
    auto options = std::make_shared<TemporaryFile>(
        path, [](const std::wstring& file) { DeleteFileW(file.c_str()); });
    if (!written) {
        return nullptr;  // the half-written file goes with `options`
    }
    return options;
}

}  // namespace vextral
