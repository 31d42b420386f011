#pragma once

#include <windows.h>

#include <string>

namespace vextral::testing {

// A file kept open, as another program would keep it, with the given access and sharing, for
// the life of the object.
class FileHold {
  public:
    FileHold(const std::wstring& path, DWORD access, DWORD share)
        : handle_(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~FileHold() {
        if (held()) {
            CloseHandle(handle_);
        }
    }
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;

    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE handle_;
};

}  // namespace vextral::testing
