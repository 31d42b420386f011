#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace vextral {

// Where a reader of the run log stands: the log's version (it changes on every clear) and, counted
// since that clear, how many bytes and lines had been cut from the front and where the text the
// reader holds ends.
struct RunLogMark {
    std::uint64_t version = 0;
    std::uint64_t cutBytes = 0;
    std::uint64_t cutLines = 0;
    std::uint64_t end = 0;
};

// What changed since a mark. With replace false the reader drops its first `cutLines` lines
// (`cutBytes` bytes, each line ending in "\n"), which the log's front cut took, and adds `text`.
// With replace true the log was emptied since, or its front cut took all the reader holds, and
// `text` is the whole log.
struct RunLogChange {
    std::string text;
    bool replace = false;
    std::size_t cutBytes = 0;
    std::size_t cutLines = 0;
    RunLogMark mark;
};

// The run log: lines ending in "\r\n", kept to the last `capacity` bytes. When an append passes
// the capacity the front is dropped up to a line start, and a quarter of the capacity more, so
// that a long-running edge costs one cut per quarter capacity, not one per append. Each append,
// clear and read is atomic with respect to the others.
class RunLog {
  public:
    static constexpr std::size_t kDefaultCapacity = 1024 * 1024;

    explicit RunLog(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

    void append(std::string_view text);
    void clear();
    std::string text() const;
    RunLogChange changeSince(const RunLogMark& mark) const;

  private:
    void cutFront();

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::string text_;
    std::uint64_t version_ = 1;
    // Since the last clear: bytes and "\n"-ended lines cut from the front.
    std::uint64_t cutBytes_ = 0;
    std::uint64_t cutLines_ = 0;
};

}  // namespace vextral
