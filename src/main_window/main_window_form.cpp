/*
 * Holds the main window's layout as one static table, which MainWindow walks once to describe the
 * controls and again to attach their pictures. Sizes are for 96 DPI and are scaled elsewhere, as
 * fitContentsToDpi does with the combo box's 27. A new control needs a row here, and an entry in
 * usesHandCursor if it is to look clickable.
 */
#include "main_window/main_window_form.h"

#include "main_window_port/main_window_texts.h"
#include "main_window_port/run_status_texts.h"
#include "res/resource_ids.h"

namespace vextral {
namespace {

using enum ControlKind;

// Neighbouring rows depend on each other's numbers. The version label starts at -1 and is 36 wide,
// so it ends at 35, where the status label begins. The edit boxes end at 12 + 194 = 206, and the
// copy glyphs, from 186 to 202, lie inside them.
const ControlLayout kForm[] = {
    {Control::标签3, Label, 12, 12, 36, 16, texts::kServerCaption, 0},
    {Control::服务器框, ComboBox, 12, 32, 194, 27, "", 0},
    {Control::标签1, Label, 12, 63, 60, 16, texts::kGroupCaption, 0},
    {Control::组名称, Edit, 12, 84, 194, 26, "", 0},
    {Control::标签2, Label, 12, 115, 60, 16, texts::kVirtualIpCaption, 0},
    {Control::DHCP选择框, CheckBox, 139, 116, 68, 16, texts::kDhcpCaption, 0},
    {Control::虚拟IP, Edit, 12, 136, 194, 26, texts::kWaitingForAddress, 0},
    {Control::强制中转, CheckBox, 12, 166, 68, 16, texts::kForceRelayCaption, 0},
    {Control::开始按钮, PictureButton, 85, 189, 48, 48, "", 0},
    {Control::版本标签, Label, -1, 248, 36, 24, "", 0},
    {Control::运行状态标签, Label, 35, 248, 184, 24, texts::kStatusIdle, 0},
    // Picture boxes after the edit boxes they sit on, so they stay above them.
    {Control::图片框5, Picture, 52, 12, 16, 16, "", VEXTRAL_PNG_CUSTOM_SERVERS},
    {Control::图片框3, Picture, 190, 13, 16, 16, "", VEXTRAL_PNG_REFRESH},
    {Control::图片框4, Picture, 188, 63, 16, 16, "", VEXTRAL_PNG_PEERS},
    {Control::图片框1, Picture, 186, 89, 16, 16, "", VEXTRAL_PNG_COPY},
    {Control::图片框2, Picture, 186, 141, 16, 16, "", VEXTRAL_PNG_COPY},
    {Control::图片框6, Picture, 186, 166, 16, 16, "", VEXTRAL_PNG_EXTRA_PARAMS},
    {Control::加载图标, Busy, 198, 253, 16, 16, "", 0},
};

}  // namespace

std::span<const ControlLayout> mainWindowForm() {
    // The table is static, so the span stays valid for the whole run.
    return kForm;
}

bool usesHandCursor(Control control) {
    switch (control) {
        case Control::标签3:
        case Control::标签1:
        case Control::标签2:
        case Control::版本标签:
        case Control::运行状态标签:
        case Control::图片框1:
        case Control::图片框2:
        case Control::图片框3:
        case Control::图片框4:
        case Control::图片框5:
        case Control::图片框6:
            return true;
        default:
            // The start button ends up here too: it is clickable but gets no hand cursor.
            return false;
    }
}

}  // namespace vextral
