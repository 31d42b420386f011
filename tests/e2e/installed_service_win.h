/*
 * Registers a demand-start service in the constructor and stops and deletes it in the destructor,
 * so a test only has to keep the object in scope. The constructor reports no error: a test should
 * check that handle() is not null before it calls start() or stop(). Those two send their request,
 * then poll the service's state, because the service manager answers before the change is
 * complete.
 */
#pragma once
// The service "Vextral" as the installer installs it (vextral.exe of the test's tree with its
// service switch), made with the service manager for a test's lifetime.
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "core/unique_handle_win.h"
#include "e2e/launcher_driver_win.h"
#include "run_core/run_core_service_win.h"

namespace vextral {

using ServiceHandle = UniqueWinHandle<SC_HANDLE, &CloseServiceHandle>;

inline constexpr int kServiceWaitMs = 30000;

// Tests the condition before the clock, so even a wait of 0 ms checks once.
inline bool waitUntil(int milliseconds, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A failed query gives 0, which is no service state (SERVICE_STOPPED is 1), so start() and stop()
// keep polling after one.
inline DWORD serviceState(SC_HANDLE service) {
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                              sizeof(status), &needed)) {
        return 0;
    }
    return status.dwCurrentState;
}

// The service, installed as the installer installs it, for the test's lifetime.
class InstalledService {
  public:
    InstalledService() {
        manager_.reset(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        if (!manager_) {
            return;
        }
        // A service of the same name would make CreateServiceW fail.
        removeLeftover();
        const std::wstring command = L"\"" + programPath() + L"\" " + kCoreServiceSwitch;
        service_.reset(CreateServiceW(manager_.get(), kCoreServiceName, kCoreServiceName,
                                      SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                      SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, command.c_str(),
                                      nullptr, nullptr, nullptr, nullptr, nullptr));
    }
    ~InstalledService() {
        if (service_) {
            stop();
            DeleteService(service_.get());
        }
    }

    SC_HANDLE handle() const { return service_.get(); }

    // The polled state decides, not StartServiceW's result, so a service that already runs counts
    // as started.
    bool start() {
        StartServiceW(service_.get(), 0, nullptr);
        return waitUntil(kServiceWaitMs,
                         [this] { return serviceState(service_.get()) == SERVICE_RUNNING; });
    }

    bool stop() {
        SERVICE_STATUS status{};
        ControlService(service_.get(), SERVICE_CONTROL_STOP, &status);
        return waitUntil(kServiceWaitMs,
                         [this] { return serviceState(service_.get()) == SERVICE_STOPPED; });
    }

  private:
    // DeleteService only marks the service; it goes once it has stopped and its last handle is
    // closed, here when old leaves scope.
    void removeLeftover() {
        const ServiceHandle old(OpenServiceW(manager_.get(), kCoreServiceName, SERVICE_ALL_ACCESS));
        if (old) {
            SERVICE_STATUS status{};
            ControlService(old.get(), SERVICE_CONTROL_STOP, &status);
            waitUntil(kServiceWaitMs, [&] { return serviceState(old.get()) != SERVICE_RUNNING; });
            DeleteService(old.get());
        }
    }

    ServiceHandle manager_;
    ServiceHandle service_;
};

}  // namespace vextral
