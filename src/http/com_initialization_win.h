#pragma once

#include <windows.h>

#include <objbase.h>

namespace vextral {

// COM for the calling thread for one scope; uninitialised only when this scope's
// initialisation succeeded (a thread already in the other apartment model keeps its COM).
class ComInitialization {
  public:
    ComInitialization() : initialized_(SUCCEEDED(CoInitialize(nullptr))) {}
    ~ComInitialization() {
        if (initialized_)
            CoUninitialize();
    }
    ComInitialization(const ComInitialization&) = delete;
    ComInitialization& operator=(const ComInitialization&) = delete;

  private:
    bool initialized_;
};

}  // namespace vextral
