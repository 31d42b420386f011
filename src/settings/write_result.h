#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace vextral {

// The outcome of a settings write: stored, or not with the system's reason (its own wording of
// the error, GBK, such as "拒绝访问。"), so that an editor can say why and stay open.
struct WriteResult {
    bool stored = true;
    std::string reason;  // empty when stored

    static WriteResult failed(std::string reason) { return {false, std::move(reason)}; }
    explicit operator bool() const { return stored; }
};

// The message an editor shows when its save was not stored: "保存失败：" and the reason.
inline std::string saveFailedMessage(std::string_view reason) {
    return "保存失败：" + std::string(reason);
}

}  // namespace vextral
