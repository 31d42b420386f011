#pragma once

#include <string_view>

// Texts of the run's messages (GBK).
namespace vextral::texts {

// Refusals of a connect request (tips at the click point).
inline constexpr std::string_view kTapAdapterBusy = "启动失败，请检查虚拟网卡是否被占用或未安装";
inline constexpr std::string_view kServersNotLoaded = "请等待服务器加载完毕";
inline constexpr std::string_view kGroupNameEmpty = "请填写小组名称";
inline constexpr std::string_view kGroupNameNotAWord = "小组名称仅能包含数字、字母、下划线";
inline constexpr std::string_view kAddressRefused =
    "虚拟局域网IP地址需为内网地址（符合内网IP规则）\r\n且不能和本机物理IP冲突，可用范围如下：\r\n"
    "10.0.0.0～10.255.255.255\r\n172.16.0.0～172.31.255.255\r\n192.168.0.0～192.168.255.255";
inline constexpr std::string_view kEdgeLoadFailed = "载入组件失败:Edge，请检查程序权限";
// The edge's command line holds a character that the system's code page lacks.
inline constexpr std::string_view kNotForSystemCodePage =
    "服务器、附加参数或程序路径中有文字无法按本系统的语言设置原样传给 Edge，"
    "请去掉其中的全角符号等特殊字符后再试";

// ExtraParamsWindow.
inline constexpr std::string_view kExtraParamsOneLine = "请将参数按一整行排列，参数间以空格区分";

// The balloon after an edge that ended without a stop of the launcher's.
inline constexpr std::string_view kEdgeEndedNotice =
    "Edge 已意外退出，连接已断开。点击状态栏查看日志";

}  // namespace vextral::texts
