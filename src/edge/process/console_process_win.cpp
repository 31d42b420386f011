// The console runner of the Windows build: the child is created with CreateProcessW from a wide
// command line, its standard handles are the child ends of two anonymous pipes.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/child_environment.h"
#include "core/held_process_win.h"
#include "core/hidden_process_win.h"
#include "core/process_list.h"
#include "core/system_environment_win.h"
#include "core/unique_handle_win.h"
#include "edge/process/console_process.h"
#include "edge/process/console_text.h"

namespace vextral {
namespace {

using SharedHandle = std::shared_ptr<UniqueHandle>;

// Creation of children with inherited handles, across every console runner of the process:
// while one start holds its child ends inheritable, no other start runs.
std::mutex inheritanceMutex;

struct Pipe {
    UniqueHandle readEnd;
    UniqueHandle writeEnd;
};

// An anonymous pipe whose ends are not inheritable; empty ends when it cannot be made.
Pipe makePipe() {
    SECURITY_ATTRIBUTES security{};
    security.nLength = sizeof(security);
    security.bInheritHandle = FALSE;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    Pipe pipe;
    if (CreatePipe(&readEnd, &writeEnd, &security, 0)) {
        pipe.readEnd.reset(readEnd);
        pipe.writeEnd.reset(writeEnd);
    }
    return pipe;
}

bool isDirectory(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The list of handles one child may inherit, for STARTUPINFOEXW.
class InheritList {
  public:
    explicit InheritList(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        if (handles_.empty()) {
            return;
        }
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &size)) {
            return;
        }
        initialized_ = true;
        if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                      handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
            list_ = list;
        }
    }
    ~InheritList() {
        if (initialized_) {
            DeleteProcThreadAttributeList(
                reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data()));
        }
    }
    InheritList(const InheritList&) = delete;
    InheritList& operator=(const InheritList&) = delete;

    // Null when the system could not take the list.
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

  private:
    std::vector<HANDLE> handles_;
    std::vector<unsigned char> storage_;
    bool initialized_ = false;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

struct WindowSearch {
    DWORD processId = 0;
    HWND found = nullptr;
};

BOOL CALLBACK findChildWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId) {
        return TRUE;
    }
    search->found = GetAncestor(window, GA_ROOTOWNER);
    return FALSE;
}

// A child of the runner: its process and its output pipe, kept by whoever holds the object (a
// reader, an edge run) while a later start replaces the runner's child. The child's input stays
// with the runner, which lets it go at the next start: a child that reads its input sees it end.
class WinConsoleChild final : public ConsoleChild {
  public:
    WinConsoleChild(ProcessId id, SharedHandle process, SharedHandle output)
        : held_(std::move(process), id), output_(std::move(output)) {}

    ProcessId processId() const override { return held_.processId(); }
    bool isRunning() const override { return held_.isRunning(); }
    bool waitForEnd(int milliseconds) override { return held_.waitForEnd(milliseconds); }
    bool terminate() override { return held_.terminate(); }

    std::string readOutput(std::size_t maxBytes) override {
        try {
            if (!output_ || maxBytes == 0) {
                return std::string();
            }
            const DWORD size = static_cast<DWORD>(
                std::min<std::size_t>(maxBytes, std::numeric_limits<DWORD>::max()));
            std::string buffer(size, '\0');
            DWORD read = 0;
            if (!ReadFile(output_->get(), buffer.data(), size, &read, nullptr) || read == 0) {
                return std::string();
            }
            buffer.resize(read);
            return std::string(textBeforeZero(buffer));
        } catch (...) {
            return std::string();
        }
    }

    // An anonymous pipe knows no overlapped reads: the pipe is looked into until a byte is there
    // (then the read returns at once), it has broken, or the time is up.
    std::string readOutputWithin(std::size_t maxBytes, int milliseconds) override {
        try {
            if (!output_ || maxBytes == 0) {
                return std::string();
            }
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
            for (;;) {
                DWORD available = 0;
                if (!PeekNamedPipe(output_->get(), nullptr, 0, nullptr, &available, nullptr)) {
                    return std::string();  // no writer left and nothing more in the pipe
                }
                if (available > 0) {
                    return readOutput(std::min<std::size_t>(maxBytes, available));
                }
                if (std::chrono::steady_clock::now() >= deadline) {
                    return std::string();
                }
                Sleep(kPipePollMs);
            }
        } catch (...) {
            return std::string();
        }
    }

  private:
    // How often a read with a time limit looks into the pipe.
    static constexpr DWORD kPipePollMs = 10;

    WinHeldProcess held_;
    SharedHandle output_;  // the launcher's read end of the child's output
};

class WinConsoleProcess final : public ConsoleProcess {
  public:
    bool start(std::wstring_view commandLine, std::wstring_view workingDirectory, int showWindow,
               std::wstring_view edgeKey = {}) override {
        try {
            return startChild(commandLine, workingDirectory, showWindow, edgeKey);
        } catch (...) {
            // Out of memory: whatever was made is released on the way out.
            forget();
            return false;
        }
    }

    void writeLine(std::string_view text) override {
        try {
            const SharedHandle input = current().input;
            if (!input) {
                return;
            }
            const std::string line = std::string(text) + "\r\n";
            DWORD written = 0;
            WriteFile(input->get(), line.data(), static_cast<DWORD>(line.size()), &written,
                      nullptr);
        } catch (...) {
            // Not reported, as every outcome of a write.
        }
    }

    bool postText(WindowHandle window, std::string_view text) override {
        if (window == 0) {
            return false;
        }
        try {
            const HWND target = reinterpret_cast<HWND>(window);
            for (const std::uint16_t code : characterMessageCodes(text)) {
                if (!PostMessageW(target, WM_CHAR, code, 0)) {
                    return false;
                }
            }
            return true;
        } catch (...) {
            return false;
        }
    }

    bool isRunning() const override {
        const std::shared_ptr<WinConsoleChild> child = current().child;
        return child && child->isRunning();
    }

    ProcessId processId() const override {
        const std::shared_ptr<WinConsoleChild> child = current().child;
        return child ? child->processId() : 0;
    }

    WindowHandle findWindow() const override {
        WindowSearch search;
        search.processId = processId();
        if (search.processId == 0) {
            return 0;
        }
        EnumWindows(&findChildWindow, reinterpret_cast<LPARAM>(&search));
        return reinterpret_cast<WindowHandle>(search.found);
    }

    std::string readOutput(std::size_t maxBytes) override {
        // The reader's own reference: a start meanwhile does not close this pipe end.
        const std::shared_ptr<WinConsoleChild> child = current().child;
        return child ? child->readOutput(maxBytes) : std::string();
    }

    std::shared_ptr<ConsoleChild> currentChild() const override { return current().child; }

  private:
    // The child the runner describes, and the launcher's write end of its standard input.
    struct Current {
        std::shared_ptr<WinConsoleChild> child;
        SharedHandle input;
    };

    Current current() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return current_;
    }

    void record(Current next) {
        Current previous;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            previous = std::move(current_);
            current_ = std::move(next);
        }
        // The earlier child's input closes here, outside the lock; its process and output close
        // once no reader or edge run holds that child any more.
    }

    void forget() noexcept { record(Current()); }

    bool startChild(std::wstring_view commandLine, std::wstring_view workingDirectory,
                    int showWindow, std::wstring_view edgeKey) {
        const std::wstring directory(workingDirectory);
        // A companion runs in its own folder or not at all: elsewhere it would work in the
        // launcher's folder and get the system's cmd.exe as COMSPEC.
        if (!isFullFolderPath(directory) || !isDirectory(directory)) {
            forget();
            SetLastError(ERROR_PATH_NOT_FOUND);
            return false;
        }
        // A companion's TEMP, TMP and command shell are in its working directory (the companions'
        // folder); the rest of its environment is the system's. Never the user's: any program of
        // the user can set those variables, and cmd's AutoRun.
        std::wstring environment = childEnvironment(directory, edgeKey);
        std::wstring command(commandLine);  // CreateProcessW may write into it

        Pipe input = makePipe();
        Pipe output = makePipe();

        // Only the child's ends are inherited, and only by this child: the launcher's ends stay
        // private, so no later child can hold this child's pipes open.
        std::vector<HANDLE> inherited;
        for (const UniqueHandle* end : {&input.readEnd, &output.writeEnd}) {
            if (*end) {
                inherited.push_back(end->get());
            }
        }

        STARTUPINFOW own{};
        own.cb = sizeof(own);
        GetStartupInfoW(&own);
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof(startup);
        startup.StartupInfo.lpDesktop = own.lpDesktop;
        startup.StartupInfo.lpTitle = own.lpTitle;
        startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
        startup.StartupInfo.wShowWindow = static_cast<WORD>(showWindow);
        startup.StartupInfo.hStdInput = input.readEnd.get();
        startup.StartupInfo.hStdOutput = output.writeEnd.get();
        startup.StartupInfo.hStdError = output.writeEnd.get();

        PROCESS_INFORMATION info{};
        BOOL created = FALSE;
        {
            const std::lock_guard<std::mutex> lock(inheritanceMutex);
            for (const HANDLE handle : inherited) {
                SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
            }
            const InheritList inheritList(inherited);
            DWORD flags = CREATE_UNICODE_ENVIRONMENT;
            if (inheritList.get()) {
                startup.lpAttributeList = inheritList.get();
                flags |= EXTENDED_STARTUPINFO_PRESENT;
            } else {
                startup.StartupInfo.cb = sizeof(STARTUPINFOW);
            }
            created = CreateProcessW(nullptr, command.data(), nullptr, nullptr,
                                     inherited.empty() ? FALSE : TRUE, flags, environment.data(),
                                     directory.c_str(), &startup.StartupInfo, &info);
            // The launcher's copies of the child's ends close at once, so the output pipe
            // breaks when the child (and whatever it passed them on to) has ended.
            input.readEnd.reset();
            output.writeEnd.reset();
        }

        Current next;
        if (created) {
            const UniqueHandle thread(info.hThread);
            auto process = std::make_shared<UniqueHandle>(info.hProcess);
            SharedHandle childOutput;
            if (input.writeEnd) {
                next.input = std::make_shared<UniqueHandle>(std::move(input.writeEnd));
            }
            if (output.readEnd) {
                childOutput = std::make_shared<UniqueHandle>(std::move(output.readEnd));
            }
            next.child = std::make_shared<WinConsoleChild>(info.dwProcessId, std::move(process),
                                                           std::move(childOutput));
        }
        record(std::move(next));
        return created != FALSE;
    }

    mutable std::mutex mutex_;
    Current current_;
};

}  // namespace

std::shared_ptr<ConsoleProcess> makeConsoleProcess() {
    return std::make_shared<WinConsoleProcess>();
}

}  // namespace vextral
