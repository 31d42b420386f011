#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "window_kit/side_window_win.h"

namespace vextral {

struct AppState;

// The extra edge options beside the main window: 附加参数框 holds extraParams whenever the window
// opens; 图片框3 saves (the caller's save does the work, see saveExtraParams); 超级链接框2 opens
// the help page. UI thread only.
class ExtraParamsWindow final : public SideWindow {
  public:
    static constexpr wchar_t kClassName[] = L"VextralExtraParamsWindow";

    ExtraParamsWindow(AppState& app, std::function<void()> save);
    ~ExtraParamsWindow() override;

    bool create(HWND owner) override;

    std::string boxText() const;
    void setBoxText(std::string_view text);

  protected:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onDpiChanged() override { layOutForm(); }

  private:
    std::vector<FormControl> form() const;
    HWND child(int id) const;

    AppState& app_;
    std::function<void()> save_;
    std::string helpPage_;
};

}  // namespace vextral
