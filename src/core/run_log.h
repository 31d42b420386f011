#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace vextral {

// Where a reader of the run log stands: the log's version it last saw and how far it read.
struct RunLogMark {
    std::uint64_t version = 0;
    std::size_t length = 0;
};

// What changed since a mark: either `text` follows what the reader has (replace false), or the
// front was cut or the log emptied since, and `text` is the whole log (replace true).
struct RunLogChange {
    std::string text;
    bool replace = false;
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
    // Changes on every clear and every cut of the front, so readers know to start over.
    std::uint64_t version_ = 1;
};

}  // namespace vextral
