#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "edge/process/console_process.h"

namespace vextral {

// A child of the scripted runner: it "writes" the pieces it was started with. Each read returns
// the next piece, or as much of it as was asked for (the rest comes with the next read), then the
// empty text. Like a real child, it keeps its own output: a later start does not
// change what this one's reader gets.
class ScriptedConsoleChild final : public ConsoleChild {
  public:
    ScriptedConsoleChild(ProcessId id, std::vector<std::string> pieces, int& reads)
        : id_(id), pieces_(std::move(pieces)), reads_(reads) {}

    ProcessId processId() const override { return id_; }
    bool isRunning() const override { return running; }
    bool waitForEnd(int milliseconds) override {
        waits.push_back(milliseconds);
        if (endsWhenWaitedFor) {
            running = false;
        }
        return !running;
    }
    bool terminate() override {
        running = false;
        ++terminations;
        return true;
    }
    std::string readOutput(std::size_t maxBytes) override {
        if (next_ >= pieces_.size() && running) {
            ++readsThatWouldHang;
        }
        return nextPiece(maxBytes);
    }
    // A running child whose prepared pieces are all read writes nothing more: a read with a time
    // limit is empty (at once, as if its time had passed).
    std::string readOutputWithin(std::size_t maxBytes, int milliseconds) override {
        readLimits.push_back(milliseconds);
        return nextPiece(maxBytes);
    }

    bool running = true;
    bool endsWhenWaitedFor = false;  // a wait for its end sees it end
    int terminations = 0;
    std::vector<int> waits;       // the time limit of each wait for its end
    std::vector<int> readLimits;  // the time limit of each read that has one
    // Reads without a time limit at the end of the pieces while the child runs: on a real pipe,
    // each would wait until the child writes or ends, for ever when it hangs.
    int readsThatWouldHang = 0;

  private:
    std::string nextPiece(std::size_t maxBytes) {
        ++reads_;
        if (next_ >= pieces_.size()) {
            return std::string();
        }
        std::string& piece = pieces_[next_];
        std::string read = piece.substr(0, maxBytes);
        piece.erase(0, read.size());
        if (piece.empty()) {
            ++next_;
        }
        return read;
    }

    ProcessId id_;
    std::vector<std::string> pieces_;
    std::size_t next_ = 0;
    int& reads_;
};

// A console runner whose children write prepared pieces: each start makes a new child that takes
// the pieces prepared so far (`pieces`, emptied by the start), with its own pipe, as the system's
// runner gives each child a pipe of its own. It records the starts and counts the reads.
class ScriptedConsoleProcess final : public ConsoleProcess {
  public:
    struct Start {
        std::wstring commandLine;
        std::wstring workingDirectory;
        int showWindow;
        std::wstring edgeKey;
    };

    bool start(std::wstring_view commandLine, std::wstring_view workingDirectory, int showWindow,
               std::wstring_view edgeKey = {}) override {
        starts.push_back({std::wstring(commandLine), std::wstring(workingDirectory), showWindow,
                          std::wstring(edgeKey)});
        child_.reset();
        if (startSucceeds) {
            child_ = std::make_shared<ScriptedConsoleChild>(nextId++, std::move(pieces), reads);
            child_->running = childRunning;
            child_->endsWhenWaitedFor = childEndsWhenWaitedFor;
        }
        pieces.clear();
        return startSucceeds;
    }
    void writeLine(std::string_view) override {}
    bool postText(WindowHandle, std::string_view) override { return false; }
    bool isRunning() const override { return child_ && child_->isRunning(); }
    ProcessId processId() const override { return child_ ? child_->processId() : 0; }
    WindowHandle findWindow() const override { return 0; }
    std::string readOutput(std::size_t maxBytes) override {
        if (!child_) {
            ++reads;
            return std::string();
        }
        return child_->readOutput(maxBytes);
    }
    std::shared_ptr<ConsoleChild> currentChild() const override { return child_; }
    std::shared_ptr<ScriptedConsoleChild> scriptedChild() const { return child_; }

    bool startSucceeds = true;
    bool childRunning = true;             // what the next child's isRunning answers once started
    bool childEndsWhenWaitedFor = false;  // whether the next child ends when waited for
    std::vector<std::string> pieces;      // what the next child writes
    std::vector<Start> starts;
    int reads = 0;
    ProcessId nextId = 4242;

  private:
    std::shared_ptr<ScriptedConsoleChild> child_;
};

}  // namespace vextral
