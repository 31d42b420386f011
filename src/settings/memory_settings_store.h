#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "settings/settings_store.h"

namespace vextral {

// Settings kept in memory, for tests. Behaves like the registry store: a missing, empty or
// non-text value reads as the caller's default. Writes can be made to fail, as a registry key
// that refuses changes does.
class MemorySettingsStore final : public SettingsStore {
  public:
    std::string readSetting(std::string_view name, std::string_view defaultValue) const override {
        std::lock_guard lock(mutex_);
        auto found = values_.find(std::string(name));
        if (found == values_.end() || !found->second || found->second->empty()) {
            return std::string(defaultValue);
        }
        return *found->second;
    }

    WriteResult writeSetting(std::string_view name, std::string_view value) override {
        std::lock_guard lock(mutex_);
        if (writeFailure_) {
            return WriteResult::failed(*writeFailure_);
        }
        values_[std::string(name)] = std::string(value);
        return {};
    }

    bool deleteSetting(std::string_view name) override {
        std::lock_guard lock(mutex_);
        values_.erase(std::string(name));
        return true;
    }

    // Stores a value of a non-text type (as a REG_DWORD would be), which reads as empty.
    void writeNonTextSetting(std::string_view name) {
        std::lock_guard lock(mutex_);
        values_[std::string(name)] = std::nullopt;
    }

    // From now on every write stores nothing and fails with `reason`; nullopt lets them store
    // again.
    void failWrites(std::optional<std::string> reason) {
        std::lock_guard lock(mutex_);
        writeFailure_ = std::move(reason);
    }

    bool contains(std::string_view name) const {
        std::lock_guard lock(mutex_);
        return values_.count(std::string(name)) != 0;
    }

    // The stored text as written (nullopt when missing or not text), without defaults.
    std::optional<std::string> storedText(std::string_view name) const {
        std::lock_guard lock(mutex_);
        auto found = values_.find(std::string(name));
        return found == values_.end() ? std::nullopt : found->second;
    }

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::optional<std::string>, std::less<>> values_;
    std::optional<std::string> writeFailure_;
};

}  // namespace vextral
