#pragma once

#include <string_view>

namespace vextral {

// The peer list window's form: outer size and its one control (client coordinates). The caption
// is set when the rows come in.
inline constexpr int kPeerWindowWidth = 614;
inline constexpr int kPeerWindowHeight = 302;

inline constexpr int kPeerListBoxId = 100;  // 用户列表框
inline constexpr int kPeerListBoxX = 2;
inline constexpr int kPeerListBoxY = 3;
inline constexpr int kPeerListBoxWidth = 602;
inline constexpr int kPeerListBoxHeight = 268;

// The list's font: 12 pixels high, normal weight, Chinese character set.
inline constexpr std::wstring_view kPeerListFontFace = L"微软雅黑";
inline constexpr int kPeerListFontHeight = 12;

enum class ColumnAlignment { Left, Centre };

struct PeerListColumn {
    std::string_view header;
    int width;
    ColumnAlignment alignment;
};

// The columns of 用户列表框, in order; the cells of a PeerRow follow them.
inline constexpr PeerListColumn kPeerListColumns[] = {
    {"虚拟IP", 120, ColumnAlignment::Left},     {"MAC", 120, ColumnAlignment::Centre},
    {"远程IP", 120, ColumnAlignment::Centre},   {"主机名", 100, ColumnAlignment::Centre},
    {"最后在线", 140, ColumnAlignment::Centre},
};

// The column after those of the form for rows from the edge: how each host is reached.
inline constexpr PeerListColumn kConnectionColumn = {"连接", 60, ColumnAlignment::Centre};

}  // namespace vextral
