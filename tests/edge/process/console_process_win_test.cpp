#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console_child_output.h"
#include "edge/process/console_process.h"

namespace vextral {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::size_t kPiece = 2048;
// Generous: a process start under Wine on a loaded machine can take seconds.
constexpr auto kPatience = 30s;

fs::path ownDirectory() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path();
}

fs::path childProgram() {
    return ownDirectory() / L"console_child.exe";
}

std::wstring childCommand(const std::wstring& arguments, const fs::path& program = childProgram()) {
    return L"\"" + program.wstring() + L"\" " + arguments;
}

std::string toUtf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? size : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

std::wstring fromUtf8(const std::string& bytes) {
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(size > 0 ? size : 0, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                        size);
    return text;
}

// readOutput on a thread of its own, so that a read that blocks shows as a timeout instead of
// hanging the test. A plain system thread: nothing but an event between it and the test.
class PendingRead {
  public:
    explicit PendingRead(std::shared_ptr<ConsoleProcess> console)
        : state_(std::make_shared<State>()) {
        state_->console = std::move(console);
        state_->started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        state_->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        auto* shared = new std::shared_ptr<State>(state_);
        if (const HANDLE thread = CreateThread(nullptr, 0, &run, shared, 0, nullptr)) {
            CloseHandle(thread);
        } else {
            delete shared;
        }
    }

    // Whether the reading thread runs (and is about to read) within `timeout`.
    bool started(std::chrono::milliseconds timeout) const {
        return state_->started &&
               WaitForSingleObject(state_->started, static_cast<DWORD>(timeout.count())) ==
                   WAIT_OBJECT_0;
    }

    // The text read, or nothing when the read has not returned within `timeout`.
    std::optional<std::string> waitFor(std::chrono::milliseconds timeout) const {
        if (!state_->done ||
            WaitForSingleObject(state_->done, static_cast<DWORD>(timeout.count())) !=
                WAIT_OBJECT_0) {
            return std::nullopt;
        }
        return state_->text;
    }

  private:
    struct State {
        std::shared_ptr<ConsoleProcess> console;
        HANDLE started = nullptr;
        HANDLE done = nullptr;
        std::string text;
        ~State() {
            for (const HANDLE event : {started, done}) {
                if (event) {
                    CloseHandle(event);
                }
            }
        }
    };

    static DWORD WINAPI run(void* parameter) {
        const std::unique_ptr<std::shared_ptr<State>> shared(
            static_cast<std::shared_ptr<State>*>(parameter));
        State& state = **shared;
        SetEvent(state.started);
        state.text = state.console->readOutput(kPiece);
        SetEvent(state.done);
        return 0;
    }

    std::shared_ptr<State> state_;
};

// The pieces read until the empty text; each must come within the patience.
struct Pieces {
    std::vector<std::string> pieces;
    bool ended = false;  // the empty text came
    std::string joined() const {
        std::string all;
        for (const std::string& piece : pieces) {
            all += piece;
        }
        return all;
    }
};

Pieces readToEnd(const std::shared_ptr<ConsoleProcess>& console) {
    Pieces result;
    for (;;) {
        std::optional<std::string> piece = PendingRead(console).waitFor(kPatience);
        if (!piece) {
            return result;
        }
        if (piece->empty()) {
            result.ended = true;
            return result;
        }
        result.pieces.push_back(std::move(*piece));
    }
}

// Reads until at least `size` bytes came; what came when the output ends or a read waits past
// the patience.
std::string readAtLeast(const std::shared_ptr<ConsoleProcess>& console, std::size_t size) {
    std::string all;
    while (all.size() < size) {
        const std::optional<std::string> piece = PendingRead(console).waitFor(kPatience);
        if (!piece || piece->empty()) {
            break;
        }
        all += *piece;
    }
    return all;
}

bool waitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        Sleep(20);
    }
    return true;
}

// Makes `directory` this process's current directory while it lives.
class CurrentDirectory {
  public:
    explicit CurrentDirectory(const fs::path& directory) : before_(fs::current_path()) {
        fs::current_path(directory);
    }
    ~CurrentDirectory() {
        std::error_code ignored;
        fs::current_path(before_, ignored);
    }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

  private:
    fs::path before_;
};

class ConsoleProcessTest : public testing::Test {
  protected:
    static fs::path scratch() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        return fs::path(temp) / (L"console_process_" + std::to_wstring(GetCurrentProcessId()));
    }

    // Starts through `console` and keeps the child's id, so that no child outlives the test.
    bool start(ConsoleProcess& runner, const std::wstring& arguments,
               const std::wstring& directory = ownDirectory().wstring(),
               const fs::path& program = childProgram()) {
        const bool started = runner.start(childCommand(arguments, program), directory, SW_HIDE);
        if (runner.processId() != 0) {
            children_.push_back(runner.processId());
        }
        return started;
    }

    void TearDown() override {
        for (const ProcessId id : children_) {
            if (const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
                TerminateProcess(process, 1);
                WaitForSingleObject(process, 10000);
                CloseHandle(process);
            }
        }
        std::error_code ignored;
        fs::remove_all(scratch(), ignored);
    }

    std::shared_ptr<ConsoleProcess> console = makeConsoleProcess();
    std::vector<ProcessId> children_;
};

TEST_F(ConsoleProcessTest, BeforeAnyStartThereIsNoChild) {
    EXPECT_FALSE(console->isRunning());
    EXPECT_EQ(console->processId(), 0u);
    EXPECT_EQ(console->findWindow(), 0u);
    EXPECT_EQ(PendingRead(console).waitFor(kPatience), "");
    console->writeLine("nobody reads this");
    EXPECT_FALSE(console->postText(0, "x"));
}

// A child that prints and ends: pieces of at most 2048 bytes, then the empty text, which comes
// again at once on every later read.
TEST_F(ConsoleProcessTest, OutputComesInPiecesThenTheEmptyTextWithoutBlocking) {
    struct Case {
        std::wstring arguments;
        std::string expected;
    };
    const Case cases[] = {
        {L"print 0", ""},
        {L"print 100", test::printedBytes(100)},
        {L"print 5000", test::printedBytes(5000)},
        {L"zero", "before"},  // the text ends before the zero byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ASSERT_TRUE(start(*console, c.arguments)) << "system error " << GetLastError();
        EXPECT_NE(console->processId(), 0u);
        const Pieces output = readToEnd(console);
        EXPECT_TRUE(output.ended);
        EXPECT_EQ(output.joined(), c.expected);
        for (const std::string& piece : output.pieces) {
            EXPECT_LE(piece.size(), kPiece);
        }
        if (c.expected.size() > kPiece) {
            EXPECT_GE(output.pieces.size(), 3u);
        }
        EXPECT_TRUE(waitUntil([&] { return !console->isRunning(); }));
        for (int again = 0; again < 2; ++again) {
            EXPECT_EQ(PendingRead(console).waitFor(5s), "");
        }
    }
}

// A failed start leaves no child described, also after a child that still runs.
TEST_F(ConsoleProcessTest, AMissingProgramDoesNotStart) {
    ASSERT_TRUE(start(*console, L"echo"));
    const ProcessId first = console->processId();
    EXPECT_TRUE(console->isRunning());

    const std::wstring missing = L"\"" + (scratch() / L"no such program.exe").wstring() + L"\"";
    EXPECT_FALSE(console->start(missing, ownDirectory().wstring(), SW_HIDE));
    EXPECT_EQ(console->processId(), 0u);
    EXPECT_FALSE(console->isRunning());
    EXPECT_EQ(console->findWindow(), 0u);
    EXPECT_EQ(PendingRead(console).waitFor(5s), "");

    // The first child lost its input with the failed start and has ended.
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, first);
    if (process) {
        EXPECT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0);
        CloseHandle(process);
    }
}

// The child runs in the given directory, even one whose name GBK cannot hold; without a usable
// one it does not start at all (it would run elsewhere, with the system's cmd.exe as its command
// shell). The launcher's own current directory never changes. The program's own path may hold
// such names too.
TEST_F(ConsoleProcessTest, TheChildRunsInTheWorkingDirectoryOrNotAtAll) {
    const fs::path elsewhere = scratch() / L"elsewhere";
    const fs::path bjorn = scratch() / L"users" / L"Björn" / L"work";
    const fs::path hangul = scratch() / L"김 도구";
    fs::create_directories(elsewhere);
    fs::create_directories(bjorn);
    fs::create_directories(hangul);
    const fs::path copy = hangul / L"console child ø.exe";
    fs::copy_file(childProgram(), copy, fs::copy_options::overwrite_existing);
    const CurrentDirectory launcherDirectory(elsewhere);

    struct Case {
        fs::path program;
        std::wstring directory;
        std::optional<fs::path> expected;  // none: no child starts
    };
    const Case cases[] = {
        {childProgram(), bjorn.wstring(), bjorn},
        {copy, bjorn.wstring(), bjorn},
        {childProgram(), L"", std::nullopt},
        {childProgram(), (scratch() / L"missing").wstring(), std::nullopt},
        {childProgram(), L"elsewhere", std::nullopt},  // relative: the launcher's "elsewhere"
        {childProgram(), L"\\", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(c.program.wstring() + L" in " + c.directory));
        if (!c.expected) {
            ASSERT_TRUE(start(*console, L"echo"));
            EXPECT_FALSE(start(*console, L"cwd", c.directory, c.program));
            EXPECT_EQ(console->processId(), 0u);
            EXPECT_EQ(console->currentChild(), nullptr);
            EXPECT_EQ(PendingRead(console).waitFor(5s), "");
            EXPECT_TRUE(fs::equivalent(fs::current_path(), elsewhere));
            continue;
        }
        ASSERT_TRUE(start(*console, L"cwd", c.directory, c.program));
        const Pieces output = readToEnd(console);
        ASSERT_TRUE(output.ended);
        const fs::path reported = fromUtf8(output.joined());
        EXPECT_TRUE(fs::equivalent(reported, *c.expected))
            << toUtf8(reported.wstring()) << " is not " << toUtf8(c.expected->wstring());
        EXPECT_TRUE(fs::equivalent(fs::current_path(), elsewhere));
    }
}

// A running child that prints nothing: the read waits until it prints; writeLine tells it.
TEST_F(ConsoleProcessTest, AReadWaitsUntilTheChildPrints) {
    ASSERT_TRUE(start(*console, L"echo"));
    EXPECT_TRUE(console->isRunning());
    EXPECT_EQ(console->findWindow(), 0u);  // a console program without a window

    const PendingRead read(console);
    EXPECT_EQ(read.waitFor(500ms), std::nullopt);
    const std::string line = "连接 ok";
    console->writeLine(line);
    std::string echoed = read.waitFor(kPatience).value_or("");
    echoed += readAtLeast(console, line.size() + 2 - echoed.size());
    EXPECT_EQ(echoed, line + "\r\n");
    EXPECT_TRUE(console->isRunning());
}

// A read with a time limit on a child that writes nothing comes back empty once the time has
// passed, and the child runs on; what it writes later comes as with readOutput. A child that has
// ended leaves what it wrote in the pipe, then the empty text, at once, whatever the limit.
TEST_F(ConsoleProcessTest, AReadWithATimeLimitEndsWhenTheChildWritesNothing) {
    using Clock = std::chrono::steady_clock;
    ASSERT_TRUE(start(*console, L"echo"));
    const std::shared_ptr<ConsoleChild> child = console->currentChild();
    ASSERT_NE(child, nullptr);

    auto before = Clock::now();
    EXPECT_EQ(child->readOutputWithin(kPiece, 300), "");
    EXPECT_GE(Clock::now() - before, 250ms);
    EXPECT_LT(Clock::now() - before, kPatience);
    EXPECT_TRUE(child->isRunning());

    const std::string line = "连接 ok";
    console->writeLine(line);
    std::string echoed;
    while (echoed.size() < line.size() + 2) {
        const std::string piece = child->readOutputWithin(kPiece, 30000);
        if (piece.empty()) {
            break;
        }
        echoed += piece;
    }
    EXPECT_EQ(echoed, line + "\r\n");

    // Less than the pipe holds: the child ends without anybody reading.
    ASSERT_TRUE(start(*console, L"print 100"));
    const std::shared_ptr<ConsoleChild> printer = console->currentChild();
    ASSERT_NE(printer, nullptr);
    ASSERT_TRUE(printer->waitForEnd(30000));
    std::string printed;
    before = Clock::now();
    for (std::string piece; !(piece = printer->readOutputWithin(kPiece, 30000)).empty();) {
        printed += piece;
    }
    EXPECT_EQ(printed, test::printedBytes(100));
    EXPECT_LT(Clock::now() - before, 10s) << "the end of the output waited for the limit";
}

// Every character arrives at the child's window as it was: one message per character (the
// double-byte ones whole), each followed by a message with code 0.
TEST_F(ConsoleProcessTest, PostTextReachesTheChildsWindow) {
    ASSERT_TRUE(start(*console, L"window"));
    std::string announced;
    while (announced.find('\n') == std::string::npos) {
        const std::string piece = PendingRead(console).waitFor(kPatience).value_or("");
        ASSERT_FALSE(piece.empty()) << announced;
        announced += piece;
    }
    ASSERT_EQ(announced.rfind("window ", 0), 0u) << announced;
    const auto window = static_cast<ConsoleProcess::WindowHandle>(
        std::stoull(announced.substr(7, announced.find('\n') - 7)));
    EXPECT_EQ(console->findWindow(), window);

    struct Case {
        std::string text;
        std::string arrives;
    };
    const Case cases[] = {
        {"连接 OK", "连|接| |O|K|"},
        // "丂" and "乗" have the trail bytes "@" and "\".
        {"a丂乗\\中文1", "a|丂|乗|\\|中|文|1|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(console->postText(window, c.text));
        EXPECT_EQ(readAtLeast(console, c.arrives.size()), c.arrives);
    }

    const ProcessId child = console->processId();
    // Without its input the child ends; its window goes with it.
    EXPECT_FALSE(console->start(L"\"" + (scratch() / L"none.exe").wstring() + L"\"",
                                ownDirectory().wstring(), 0));
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, child);
    if (process) {
        EXPECT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0);
        CloseHandle(process);
    }
    EXPECT_FALSE(console->postText(window, "x"));
}

// A start while a read waits on the earlier child: the read keeps the earlier child's pipe, and
// the new child holds none of the earlier child's pipe ends. The earlier child, whose input the
// start released, ends, and its reader sees the end of its output while the new child runs.
TEST_F(ConsoleProcessTest, ANewChildHoldsNoneOfTheEarlierChildsPipes) {
    ASSERT_TRUE(start(*console, L"echo"));
    const ProcessId first = console->processId();
    const PendingRead firstRead(console);
    ASSERT_TRUE(firstRead.started(kPatience));
    EXPECT_EQ(firstRead.waitFor(300ms), std::nullopt);  // it waits on the first child's pipe

    ASSERT_TRUE(start(*console, L"echo"));
    EXPECT_NE(console->processId(), first);
    console->writeLine("to the second");

    // The end of the first child's output, not the second child's line.
    EXPECT_EQ(firstRead.waitFor(kPatience), "");
    EXPECT_TRUE(console->isRunning());
    EXPECT_EQ(readAtLeast(console, 15), "to the second\r\n");
}

}  // namespace
}  // namespace vextral
