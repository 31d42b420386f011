#pragma once

#include <cstdint>

namespace vextral {

// The shell's notify-icon record in its shell-5.0 form (NOTIFYICONDATAA up to the balloon icon
// flags): 488 bytes in the 32-bit program (504 in a 64-bit build, where handles are 8 bytes).
// Texts are GBK with a terminating zero. The Windows side checks that every field sits where
// NOTIFYICONDATAA has it.
struct NotifyIconRecord {
    std::uint32_t size;
    void* ownerWindow;
    std::uint32_t iconId;
    std::uint32_t flags;
    std::uint32_t callbackMessage;
    void* icon;
    char tip[128];
    std::uint32_t state;
    std::uint32_t stateMask;
    char balloonText[256];
    std::uint32_t balloonTimeout;
    char balloonTitle[64];
    std::uint32_t balloonIconFlags;
};

}  // namespace vextral
