#pragma once

// An autostart entry in memory for the tests: what it holds, whether writes and deletions
// succeed, and how many writes were asked.

#include <optional>
#include <string>
#include <string_view>

#include "main_window/autostart.h"

namespace vextral {

class MemoryAutostartEntry : public AutostartEntry {
  public:
    std::optional<std::wstring> readEntry() const override { return text; }
    bool writeEntry(std::wstring_view value) override {
        ++writes;
        if (!writable)
            return false;
        text = std::wstring(value);
        return true;
    }
    bool deleteEntry() override {
        if (!deletable)
            return false;
        text.reset();
        return true;
    }

    std::optional<std::wstring> text;
    bool writable = true;
    bool deletable = true;
    int writes = 0;
};

}  // namespace vextral
