#pragma once

#include <string_view>

namespace vextral {

// ExtraParamsWindow's form: caption, outer size and controls (client coordinates).
inline constexpr std::string_view kExtraParamsCaption = "Vextral 附加参数";
inline constexpr int kExtraParamsWindowWidth = 308;
inline constexpr int kExtraParamsWindowHeight = 209;
// The help page's path on the maker's web host.
inline constexpr std::string_view kExtraParamsHelpPage = "/n2n_launcher_param";

enum class ExtraParamsControl { 标签3, 标签1, 附加参数框, 标签2, 图片框3, 超级链接框2 };

struct ExtraParamsControlLayout {
    ExtraParamsControl control;
    int x, y, width, height;
    std::string_view text;
};

inline constexpr ExtraParamsControlLayout kExtraParamsForm[] = {
    {ExtraParamsControl::标签3, 8, 4, 288, 36,
     "除 -a -l -c 外的参数，若参数不正确，可能会无法启动"},
    {ExtraParamsControl::标签1, 8, 23, 144, 16, "格式如：-k 908172 -r -v"},
    {ExtraParamsControl::附加参数框, 8, 45, 288, 80, "-r"},
    {ExtraParamsControl::标签2, 8, 133, 160, 16, "附加参数具体介绍见这里："},
    {ExtraParamsControl::图片框3, 280, 133, 16, 16, ""},     // save button
    {ExtraParamsControl::超级链接框2, 0, 157, 248, 16, ""},  // the help page's address
};

inline constexpr int kFirstExtraParamsControlId = 100;
constexpr int extraParamsControlId(ExtraParamsControl control) {
    return kFirstExtraParamsControlId + static_cast<int>(control);
}

}  // namespace vextral
