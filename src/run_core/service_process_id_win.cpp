/*
 * Looks up a service's process id in two steps, manager then service, asking each handle only for
 * the access its step needs and turning every failure into 0.
 */
#include "run_core/service_process_id_win.h"

#include "core/unique_handle_win.h"

namespace vextral {
namespace {

using UniqueServiceHandle = UniqueWinHandle<SC_HANDLE, &CloseServiceHandle>;

}  // namespace

DWORD serviceProcessId(const wchar_t* serviceName) {
    const UniqueServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) {
        return 0;
    }
    const UniqueServiceHandle service(
        OpenServiceW(manager.get(), serviceName, SERVICE_QUERY_STATUS));
    if (!service) {
        return 0;
    }
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO,
                              reinterpret_cast<BYTE*>(&status), sizeof status, &needed)) {
        return 0;
    }
    // A service that is starting or stopping may have a process too, but it gives 0 here.
    return status.dwCurrentState == SERVICE_RUNNING ? status.dwProcessId : 0;
}

}  // namespace vextral
