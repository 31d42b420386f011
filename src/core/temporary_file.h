#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace vextral {

// A file that is removed once: when removeNow is called, or at the latest when the last holder
// lets go of it (an edge's options file: gone once the edge has read it, or with its run).
class TemporaryFile {
  public:
    using Remove = std::function<void(const std::wstring& path)>;

    TemporaryFile(std::wstring path, Remove remove);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::wstring& path() const { return path_; }
    // Safe from any thread; the first call removes the file, later ones do nothing.
    void removeNow();

  private:
    std::wstring path_;
    Remove remove_;
    std::once_flag removed_;
};

}  // namespace vextral
