#pragma once

// Starting the test doubles from Wine tests: child processes with chosen console flags and their
// output in a file, scratch folders, environment settings for one test, and polling waits.

#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace vextral::testing {

inline std::filesystem::path ownDirectory() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(path).parent_path();
}

// A folder of its own in the temporary directory, removed with everything in it when it goes.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::wstring& name) {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        path_ =
            std::filesystem::path(temp) / (name + L"_" + std::to_wstring(GetCurrentProcessId()) +
                                           L"_" + std::to_wstring(GetTickCount()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::wstring& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// The whole file as bytes, also while another process still writes it; empty when missing.
inline std::string readShared(const std::filesystem::path& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::string text;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        text.append(buffer, read);
    }
    CloseHandle(file);
    return text;
}

// Polls until the condition holds or the time is up; whether it held.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// An environment variable set for the life of the object (children inherit it).
class ScopedEnvironment {
  public:
    ScopedEnvironment(const wchar_t* name, const std::wstring& value) : name_(name) {
        std::vector<wchar_t> previous(32768);
        const DWORD length = GetEnvironmentVariableW(name, previous.data(), 32768);
        if (length > 0 && length < 32768) {
            previous_ = std::wstring(previous.data(), length);
            hadValue_ = true;
        }
        SetEnvironmentVariableW(name, value.c_str());
    }
    // The variable gets its value from before back, or is removed when it had none.
    ~ScopedEnvironment() {
        SetEnvironmentVariableW(name_, hadValue_ ? previous_.c_str() : nullptr);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    const wchar_t* name_;
    std::wstring previous_;
    bool hadValue_ = false;
};

// One child program. Its standard output and standard error go to `output` when one is named.
// A child still running when the object goes is terminated.
class ChildProcess {
  public:
    // flags: CREATE_NO_WINDOW (a hidden console of its own), CREATE_NEW_CONSOLE (a console of
    // its own; its window is hidden) or DETACHED_PROCESS (no console at all).
    ChildProcess(const std::filesystem::path& program, const std::wstring& arguments, DWORD flags,
                 const std::filesystem::path& output = {}) {
        std::wstring command = L"\"" + program.wstring() + L"\"";
        if (!arguments.empty()) {
            command += L" " + arguments;
        }
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
        HANDLE outputFile = INVALID_HANDLE_VALUE;
        if (!output.empty()) {
            SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
            outputFile = CreateFileW(output.c_str(), FILE_APPEND_DATA,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     &inherit, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            startup.dwFlags |= STARTF_USESTDHANDLES;
            startup.hStdInput = nullptr;
            startup.hStdOutput = outputFile;
            startup.hStdError = outputFile;
        }
        PROCESS_INFORMATION info{};
        if (CreateProcessW(program.c_str(), command.data(), nullptr, nullptr,
                           outputFile != INVALID_HANDLE_VALUE, flags, nullptr, nullptr, &startup,
                           &info)) {
            CloseHandle(info.hThread);
            process_ = info.hProcess;
            id_ = info.dwProcessId;
        }
        if (outputFile != INVALID_HANDLE_VALUE) {
            CloseHandle(outputFile);
        }
    }
    ~ChildProcess() {
        if (process_ != nullptr) {
            if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process_, 1);
                WaitForSingleObject(process_, 10000);
            }
            CloseHandle(process_);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return process_ != nullptr; }
    DWORD id() const { return id_; }
    bool endsWithin(std::chrono::milliseconds limit) const {
        return WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
    }
    bool running() const { return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }
    // The exit code, or STILL_ACTIVE while it runs.
    DWORD exitCode() const {
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(process_, &code);
        return code;
    }

  private:
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
};

}  // namespace vextral::testing
