/*
 * Reads, registers and deletes the logon task through Task Scheduler's COM interface. Each public
 * method opens a ComScope first, so that the COM pointers declared after it are released before
 * COM is left. From there rootFolder connects to the service; the readers go on through
 * registeredDefinition and take the action or the principal from the definition. No COM object is
 * kept between calls, and a failed step shows as nullopt, an empty text or false.
 */
#include "main_window/task_autostart_entry.h"

#include <windows.h>

#include <oleauto.h>
#include <taskschd.h>
#include <wrl/client.h>

#include <utility>
#include <vector>

#include "core/unique_handle_win.h"
#include "main_window/autostart_task.h"

namespace vextral {
namespace {

using Microsoft::WRL::ComPtr;

// COM for the current thread while it lives. A thread that already joined COM in the other mode
// keeps it (COM still works there) and is not left.
class ComScope {
  public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        // S_FALSE, the answer when the thread had already joined in this mode, counts as success
        // too: it needs its own CoUninitialize.
        if (SUCCEEDED(result_)) {
            CoUninitialize();
        }
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    HRESULT result_;
};

// Owns one BSTR. SysFreeString accepts null, so an object that was never filled needs no check.
class Bstr {
  public:
    explicit Bstr(std::wstring_view text)
        : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    Bstr() = default;
    ~Bstr() { SysFreeString(text_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;

    BSTR get() const { return text_; }
    // For a COM call to fill in. What text_ holds is not freed first, so pass it only from an
    // object that is still empty.
    BSTR* out() { return &text_; }
    std::wstring text() const { return text_ ? std::wstring(text_, SysStringLen(text_)) : L""; }

  private:
    BSTR text_ = nullptr;
};

class Variant {
  public:
    Variant() { VariantInit(&value_); }
    // Delegating runs VariantInit before the fields are set; VT_BSTR makes VariantClear free the
    // string.
    explicit Variant(std::wstring_view text) : Variant() {
        value_.vt = VT_BSTR;
        value_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
    ~Variant() { VariantClear(&value_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    const VARIANT& get() const { return value_; }

  private:
    VARIANT value_;
};

// The root task folder of the local Task Scheduler; null when the service cannot be reached.
ComPtr<ITaskFolder> rootFolder() {
    ComPtr<ITaskService> service;
    if (FAILED(CoCreateInstance(__uuidof(TaskScheduler), nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&service)))) {
        return nullptr;
    }
    const Variant none;
    // Four empty variants stand for the local computer and the account of the current token.
    if (FAILED(service->Connect(none.get(), none.get(), none.get(), none.get()))) {
        return nullptr;
    }
    ComPtr<ITaskFolder> folder;
    const Bstr root(L"\\");
    if (FAILED(service->GetFolder(root.get(), &folder))) {
        return nullptr;
    }
    return folder;
}

ComPtr<ITaskDefinition> registeredDefinition() {
    const ComPtr<ITaskFolder> folder = rootFolder();
    ComPtr<IRegisteredTask> task;
    const Bstr name(kAutostartTaskName);
    ComPtr<ITaskDefinition> definition;
    // The chain stops at the first failure, so task is used only after GetTask has filled it.
    if (!folder || FAILED(folder->GetTask(name.get(), &task)) ||
        FAILED(task->get_Definition(&definition))) {
        return nullptr;
    }
    return definition;
}

// The registered task's first action as an entry text; the empty text when it runs no program.
std::wstring firstActionText(ITaskDefinition& definition) {
    ComPtr<IActionCollection> actions;
    ComPtr<IAction> action;
    ComPtr<IExecAction> exec;
    Bstr command;
    Bstr arguments;
    // The collection counts from 1, not 0. As() fails for an action of another kind than running a
    // program.
    if (FAILED(definition.get_Actions(&actions)) || FAILED(actions->get_Item(1, &action)) ||
        FAILED(action.As(&exec)) || FAILED(exec->get_Path(command.out())) ||
        FAILED(exec->get_Arguments(arguments.out()))) {
        return L"";
    }
    return autostartEntryTextOfAction(command.text(), arguments.text());
}

}  // namespace

TaskAutostartEntry::TaskAutostartEntry(std::wstring userId) : userId_(std::move(userId)) {}

TaskAutostartEntry::TaskAutostartEntry() : TaskAutostartEntry(currentAccountName()) {}

std::optional<std::wstring> TaskAutostartEntry::readEntry() const {
    const ComScope com;
    const ComPtr<ITaskDefinition> definition = registeredDefinition();
    if (!definition) {
        return std::nullopt;
    }
    // A task whose action cannot be read gives an empty text, not nullopt, so it still differs
    // from having no task.
    return firstActionText(*definition.Get());
}

bool TaskAutostartEntry::writeEntry(std::wstring_view text) {
    const ComScope com;
    const ComPtr<ITaskFolder> folder = rootFolder();
    // userId_ is empty when currentAccountName failed; no task is registered without an account.
    if (!folder || userId_.empty()) {
        return false;
    }
    const Bstr name(kAutostartTaskName);
    const Bstr xml(autostartTaskXml(text, userId_));
    const Variant user(userId_);
    const Variant none;
    ComPtr<IRegisteredTask> registered;
    // Create-or-update lets a repeated write replace the task of the same name. With the
    // interactive token the task runs in the session of the logged-on user, so the password stays
    // empty.
    return SUCCEEDED(folder->RegisterTask(name.get(), xml.get(), TASK_CREATE_OR_UPDATE, user.get(),
                                          none.get(), TASK_LOGON_INTERACTIVE_TOKEN, none.get(),
                                          &registered));
}

bool TaskAutostartEntry::deleteEntry() {
    const ComScope com;
    const ComPtr<ITaskFolder> folder = rootFolder();
    if (!folder) {
        return false;
    }
    const Bstr name(kAutostartTaskName);
    const HRESULT result = folder->DeleteTask(name.get(), 0);
    // A task that is already gone counts as deleted.
    return SUCCEEDED(result) || result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

std::optional<std::wstring> TaskAutostartEntry::registeredUser() const {
    const ComScope com;
    const ComPtr<ITaskDefinition> definition = registeredDefinition();
    ComPtr<IPrincipal> principal;
    Bstr user;
    if (!definition || FAILED(definition->get_Principal(&principal)) ||
        FAILED(principal->get_UserId(user.out()))) {
        return std::nullopt;
    }
    return user.text();
}

std::wstring currentAccountName() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return L"";
    }
    const UniqueHandle ownedToken(token);
    DWORD size = 0;
    // With no buffer this call fails by design and only reports the size needed, so its result is
    // ignored; a size still 0 is caught below.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        return L"";
    }
    // The SID lies inside buffer, which must therefore live until the lookup is done.
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
    wchar_t name[256] = {};
    wchar_t domain[256] = {};
    DWORD nameSize = 256;
    DWORD domainSize = 256;
    SID_NAME_USE use = SidTypeUnknown;
    if (!LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use)) {
        return L"";
    }
    // On success the sizes are lengths without the closing null, so 0 means there is no domain: PC
    // and Ann give PC\Ann, an empty domain gives just Ann.
    return domainSize > 0 ? std::wstring(domain) + L"\\" + name : std::wstring(name);
}

}  // namespace vextral
