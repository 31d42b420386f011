#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/held_process.h"
#include "core/process_list.h"

namespace vextral {

// One child the console runner started: its process, held, and its own output pipe. Whoever holds
// the object keeps both, whatever the runner starts later, and reads only this child's output.
class ConsoleChild : public HeldProcess {
  public:
    // Reads once from this child's output, as ConsoleProcess::readOutput describes.
    virtual std::string readOutput(std::size_t maxBytes) = 0;
    // The same read with a time limit: waits at most `milliseconds` for the first byte, and is
    // empty also when none came in that time (the child may still write later). For a reader
    // that must not wait on a child that hangs without writing.
    virtual std::string readOutputWithin(std::size_t maxBytes, int milliseconds) = 0;
};

// Runs one console program at a time as a child of the launcher: its standard input comes from a
// pipe the launcher writes, its standard output and standard error go into a second pipe the
// launcher reads. Each start replaces the child the object describes; the object never stops a
// child (an edge left running outlives it). One instance lives in AppState and is shared by the
// connect thread and the output monitor. Every operation is safe to call from any thread and
// reports through its result only.
class ConsoleProcess {
  public:
    // A top-level window, as the system's handle value (0: none).
    using WindowHandle = std::uintptr_t;

    virtual ~ConsoleProcess() = default;

    // Starts `commandLine` (wide: it holds paths) with the window shown as `showWindow` (an SW_
    // value; the launcher passes SW_HIDE) in `workingDirectory`, the companion folder: the child
    // is a companion there, its TEMP, TMP and command shell are that folder's. A directory that is
    // no full path (isFullFolderPath) or does not exist starts nothing. The
    // child's environment holds the system's variables, never the user's, and `edgeKey`, when
    // not empty, as the edge's key (N2N_KEY), which so stays off the command line that other
    // users can read. The launcher's own current directory is never changed. True when the child
    // was created; on failure the object describes no child (processId 0, readOutput empty at
    // once). The handles of the child described before are released either way.
    virtual bool start(std::wstring_view commandLine, std::wstring_view workingDirectory,
                       int showWindow, std::wstring_view edgeKey = {}) = 0;

    // Writes the GBK text and "\r\n" to the child's standard input in one synchronous write
    // (which waits while the pipe is full). The outcome is not reported.
    virtual void writeLine(std::string_view text) = 0;

    // Posts the GBK text to the window as character messages, one per character, each followed
    // by a character message with code 0. False when the window is 0 or a message cannot be
    // posted (no such window).
    virtual bool postText(WindowHandle window, std::string_view text) = 0;

    // Whether the child has not ended yet; false when no child was started.
    virtual bool isRunning() const = 0;

    // The child's process id as recorded by the last start; 0 when none was started.
    virtual ProcessId processId() const = 0;

    // The root owner of the first top-level window (in the system's order) that belongs to the
    // child; 0 when none does.
    virtual WindowHandle findWindow() const = 0;

    // Reads once from the child's output: waits until the child has written at least one byte
    // or the pipe has no writer left, and returns the bytes read (at most `maxBytes`, as they
    // are, ending before the first zero byte). Empty when the read fails or delivers nothing:
    // at once once the child has ended and its output is drained. A read that waits keeps its
    // pipe even when another thread starts a new child meanwhile.
    virtual std::string readOutput(std::size_t maxBytes) = 0;

    // The child the last start created; null when that start failed or none was made.
    virtual std::shared_ptr<ConsoleChild> currentChild() const = 0;
};

// The system's console runner. Windows build only.
std::shared_ptr<ConsoleProcess> makeConsoleProcess();

}  // namespace vextral
