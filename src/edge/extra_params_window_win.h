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

    // The box shows the options with their key masked; its text comes back with the key the
    // user left masked given back (see maskEdgeKey).
    std::string boxText() const;
    void setBoxText(std::string_view text);
    // Called once the window has gone, however it was closed.
    void whenGone(std::function<void()> gone) { gone_ = std::move(gone); }

  protected:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onDpiChanged() override { layOutForm(); }
    void onDestroyed() override {
        if (gone_) {
            gone_();
        }
    }

  private:
    std::vector<FormControl> form() const;
    HWND child(int id) const;

    AppState& app_;
    std::function<void()> save_;
    std::function<void()> gone_;
    std::string helpPage_;
    // The options last put into the box, key and all.
    std::string shownOptions_;
};

}  // namespace vextral
