#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "edge/console_process.h"

namespace vextral {

// A console runner whose child "writes" prepared pieces: each readOutput returns the next piece,
// or as much of it as was asked for (the rest comes with the next read), then the empty text. It
// records the starts and counts the reads.
class ScriptedConsoleProcess final : public ConsoleProcess {
  public:
    struct Start {
        std::wstring commandLine;
        std::wstring workingDirectory;
        int showWindow;
    };

    bool start(std::wstring_view commandLine, std::wstring_view workingDirectory,
               int showWindow) override {
        starts.push_back({std::wstring(commandLine), std::wstring(workingDirectory), showWindow});
        id_ = startSucceeds ? 4242 : 0;
        return startSucceeds;
    }
    void writeLine(std::string_view) override {}
    bool postText(WindowHandle, std::string_view) override { return false; }
    bool isRunning() const override { return id_ != 0 && childRunning; }
    ProcessId processId() const override { return id_; }
    WindowHandle findWindow() const override { return 0; }
    std::string readOutput(std::size_t maxBytes) override {
        ++reads;
        if (id_ == 0 || next_ >= pieces.size()) {
            return std::string();
        }
        std::string& piece = pieces[next_];
        std::string read = piece.substr(0, maxBytes);
        piece.erase(0, read.size());
        if (piece.empty()) {
            ++next_;
        }
        return read;
    }

    bool startSucceeds = true;
    bool childRunning = true;  // what isRunning answers once started
    std::vector<std::string> pieces;
    std::vector<Start> starts;
    int reads = 0;

  private:
    ProcessId id_ = 0;
    std::size_t next_ = 0;
};

}  // namespace vextral
