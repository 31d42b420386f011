#pragma once

#include <mutex>
#include <utility>

namespace vextral {

// A value shared between threads that is read as a copy and replaced or changed as a whole under
// its own lock, so a reader sees it either before or after a change, never half-changed.
template <typename T>
class Guarded {
  public:
    Guarded() = default;
    explicit Guarded(T value) : value_(std::move(value)) {}

    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

  private:
    mutable std::mutex mutex_;
    T value_{};
};

}  // namespace vextral
