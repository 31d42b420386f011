#include "run_core/run_core_service_win.h"

#include <windows.h>

#include "core/unique_handle_win.h"
#include "run_core/core_service_body_win.h"

namespace vextral {

namespace {

// The status watch's period: the service looks at its edge and the run log once a second.
constexpr DWORD kTickMs = 1000;
// What the service manager is told to wait for while the service starts and stops.
constexpr DWORD kStartWaitHintMs = 30000;

SERVICE_STATUS_HANDLE statusHandle = nullptr;
HANDLE stopRequested = nullptr;
// Made once and never destroyed: its workers may run until the process ends.
CoreServiceBody* body = nullptr;

void reportStatus(DWORD state, DWORD exitCode = NO_ERROR, DWORD waitHint = 0) {
    static DWORD checkPoint = 1;
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted =
        state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    status.dwWin32ExitCode = exitCode;
    status.dwWaitHint = waitHint;
    status.dwCheckPoint = (state == SERVICE_RUNNING || state == SERVICE_STOPPED) ? 0 : checkPoint++;
    SetServiceStatus(statusHandle, &status);
}

DWORD WINAPI controlHandler(DWORD control, DWORD, void*, void*) {
    switch (control) {
        case SERVICE_CONTROL_SHUTDOWN:
            // The machine goes down: the edge leaves its supernode first.
            if (body) {
                body->shutDown();
            }
            [[fallthrough]];
        case SERVICE_CONTROL_STOP:
            reportStatus(SERVICE_STOP_PENDING, NO_ERROR, kStartWaitHintMs);
            SetEvent(stopRequested);
            return NO_ERROR;
        case SERVICE_CONTROL_INTERROGATE:
            return NO_ERROR;
        default:
            return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

void WINAPI serviceMain(DWORD, LPWSTR*) {
    statusHandle = RegisterServiceCtrlHandlerExW(kCoreServiceName, controlHandler, nullptr);
    if (!statusHandle) {
        return;
    }
    reportStatus(SERVICE_START_PENDING, NO_ERROR, kStartWaitHintMs);
    stopRequested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    body = new CoreServiceBody();
    if (!stopRequested || !body->start()) {
        reportStatus(SERVICE_STOPPED, ERROR_SERVICE_SPECIFIC_ERROR);
        return;
    }
    reportStatus(SERVICE_RUNNING);
    while (WaitForSingleObject(stopRequested, kTickMs) == WAIT_TIMEOUT) {
        body->tick();
    }
    // The edge runs on: the next service (after an update) adopts it.
    body->stop();
    reportStatus(SERVICE_STOPPED);
}

}  // namespace

bool runCoreService() {
    wchar_t name[] = L"Vextral";
    const SERVICE_TABLE_ENTRYW table[] = {{name, serviceMain}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcherW(table) != FALSE;
}

}  // namespace vextral
