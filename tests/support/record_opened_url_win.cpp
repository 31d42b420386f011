// Stands in for the web browser in end-to-end tests: registered as the handler of http and https
// addresses in the test's Wine prefix, it appends the address the shell asked it to open (its one
// argument) as a line to the file named by VEXTRAL_TEST_OPENED_URLS.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
    wchar_t record[MAX_PATH] = {};
    if (argc < 2 || GetEnvironmentVariableW(L"VEXTRAL_TEST_OPENED_URLS", record, MAX_PATH) == 0) {
        return 1;
    }
    HANDLE file = CreateFileW(record, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 1;
    }
    const std::wstring url(argv[1]);
    const int size = WideCharToMultiByte(CP_UTF8, 0, url.c_str(), static_cast<int>(url.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string line(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, url.c_str(), static_cast<int>(url.size()), line.data(), size,
                        nullptr, nullptr);
    line += "\n";
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
    return 0;
}
