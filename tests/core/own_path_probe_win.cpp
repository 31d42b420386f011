// Writes this program's path as ownExecutablePath() gives it, UTF-16 without a terminating zero,
// into the file named by its one argument. Copies of it under chosen directories show what the
// function gives there.
#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

#include "core/process_list.h"

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

UniqueHandle createFile(const wchar_t* path) {
    const HANDLE file =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return UniqueHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        return 2;
    }
    const UniqueHandle file = createFile(argv[1]);
    if (!file) {
        return 3;
    }
    const std::wstring path = vextral::ownExecutablePath();
    const auto bytes = static_cast<DWORD>(path.size() * sizeof(wchar_t));
    DWORD written = 0;
    return WriteFile(file.get(), path.data(), bytes, &written, nullptr) && written == bytes ? 0 : 4;
}
