#pragma once

#include <span>
#include <string_view>

#include "main_window_port/main_window_port.h"
#include "main_window_port/side_window_gap.h"

namespace vextral {

// The main window's form: every control with its kind, place and size (client coordinates) and
// first text, in creation order.
enum class ControlKind { Label, Picture, ComboBox, Edit, CheckBox, PictureButton, Busy };

struct ControlLayout {
    Control control;
    ControlKind kind;
    int x, y, width, height;
    std::string_view text;
    int picture;  // resource id of the glyph of a picture box, 0 for none
};

std::span<const ControlLayout> mainWindowForm();

// Outer place and size of the window.
inline constexpr int kMainWindowX = 50;
inline constexpr int kMainWindowY = 50;
inline constexpr int kMainWindowWidth = 225;
inline constexpr int kMainWindowHeight = 302;

// Controls with the hand cursor: the clickable labels and picture boxes.
bool usesHandCursor(Control control);

// Window ids of the controls.
inline constexpr int kFirstControlId = 100;
constexpr int controlId(Control control) {
    return kFirstControlId + static_cast<int>(control);
}

}  // namespace vextral
