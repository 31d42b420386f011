/*
 * Keeps a window's state in maps keyed by control: the setters write entries and the getters read
 * them back, with a default for a control that has no entry. Requests such as tips and notices are
 * appended in call order to public vectors that a test reads directly. The running flag given to
 * setStartButtonLook comes back as the start button's tag. Nothing here locks, so calls and reads
 * must not overlap across threads.
 */
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "main_window_port/main_window_port.h"
#include "main_window_port/main_window_texts.h"
#include "main_window_port/run_status_texts.h"

namespace vextral {

// The main window in memory: control states as the form starts them, and a record of the tips,
// notices and other acts the code under test asked for.
class FakeMainWindow final : public MainWindowPort {
  public:
    struct Tip {
        std::string text;
        bool autoHide;
    };

    // Sets only what differs from the defaults: without an entry a control reads as empty text,
    // unchecked, enabled and visible.
    FakeMainWindow() {
        texts_[Control::虚拟IP] = std::string(texts::kWaitingForAddress);
        texts_[Control::运行状态标签] = std::string(texts::kStatusIdle);
        texts_[Control::开机自启] = "开机自启";
        enabled_[Control::服务器框] = false;
    }

    std::string text(Control control) const override {
        auto found = texts_.find(control);
        return found == texts_.end() ? std::string() : found->second;
    }
    void setText(Control control, std::string_view text) override {
        texts_[control] = std::string(text);
    }
    bool isChecked(Control control) const override {
        // Uses find because operator[] would insert an entry, which hasCheckState would then
        // report as a state that was set.
        auto found = checked_.find(control);
        return found != checked_.end() && found->second;
    }
    void setChecked(Control control, bool checked) override { checked_[control] = checked; }
    void setEnabled(Control control, bool enabled) override { enabled_[control] = enabled; }
    void setVisible(Control control, bool visible) override { visible_[control] = visible; }
    // Counts instead of storing a flag, so overlapping jobs work: two starts and one end leave 1,
    // and the icon still shows.
    void showBusy(bool busy) override { busyJobs += busy ? 1 : -1; }
    std::string startButtonTag() const override { return running_ ? "1" : "0"; }
    void setStartButtonLook(bool running) override { running_ = running; }
    void showTip(std::string_view text, bool autoHide) override {
        tips.push_back({std::string(text), autoHide});
    }
    void showNotice(std::string_view text) override { notices.emplace_back(text); }
    void setTrayImage(TrayImage image) override { trayImage = image; }
    void setStatusTimerPeriod(int milliseconds) override { statusTimerPeriod = milliseconds; }
    void closeSideWindows() override { ++sideWindowClosings; }

    void clearServerItems() override {
        // The selection is reset with the list, since an old position could point past its end.
        serverItems.clear();
        selectedServerItem = -1;
    }
    int addServerItem(std::string_view text) override {
        serverItems.emplace_back(text);
        return static_cast<int>(serverItems.size()) - 1;
    }
    int selectServerItemByPrefix(std::string_view prefix) override {
        // Folds ASCII letters only; other bytes, such as those of UTF-8 text, must match exactly.
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        for (std::size_t i = 0; i < serverItems.size(); ++i) {
            const std::string& item = serverItems[i];
            // The size check must come first, as std::equal reads prefix.size() characters from
            // the item. The first match wins, so an empty prefix selects item 0.
            if (item.size() >= prefix.size() &&
                std::equal(prefix.begin(), prefix.end(), item.begin(),
                           [&](char a, char b) { return lower(a) == lower(b); })) {
                selectedServerItem = static_cast<int>(i);
                return selectedServerItem;
            }
        }
        // Without a match the earlier selection stays as it was.
        return -1;
    }
    void selectServerItem(int position) override { selectedServerItem = position; }

    bool isEnabled(Control control) const {
        auto found = enabled_.find(control);
        return found == enabled_.end() || found->second;
    }
    bool isVisible(Control control) const {
        // This icon follows the job count, so a setVisible call for it has no effect here.
        if (control == Control::加载图标) {
            return busyJobs > 0;
        }
        auto found = visible_.find(control);
        return found == visible_.end() || found->second;
    }
    // Tells a box explicitly unchecked from one never set; isChecked gives false for both.
    bool hasCheckState(Control control) const { return checked_.count(control) != 0; }

    std::vector<Tip> tips;
    std::vector<std::string> notices;
    TrayImage trayImage = TrayImage::Idle;
    int statusTimerPeriod = 2000;
    int sideWindowClosings = 0;
    // Jobs that showed 加载图标 and have not ended: below 0 when one ended twice.
    int busyJobs = 0;
    std::vector<std::string> serverItems;
    int selectedServerItem = -1;

  private:
    std::map<Control, std::string> texts_;
    std::map<Control, bool> checked_;
    std::map<Control, bool> enabled_;
    std::map<Control, bool> visible_;
    bool running_ = false;
};

}  // namespace vextral
