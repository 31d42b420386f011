#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "tray/notify_icon_record.h"

namespace vextral {

// The launcher's one icon in the notification area. It adds and removes the icon, changes its
// image and tip, shows balloons, and delivers the icon's mouse events to a handler by subclassing
// the owner window. Besides, it offers operations on the notification area's own toolbar, which
// the launcher does not use.
//
// Threads: the object belongs to the thread that made it, the UI thread, which owns the owner
// window too. Its icon operations refuse (return false, or do nothing) on any other thread:
// workers reach the icon through the main window, which carries their calls to the UI thread.
// So no lock is needed, and no thread ever waits for the shell while another holds the icon.
// The handler runs on the owner's thread.
// Windows build only (library vextral_tray).
class TrayIcon {
  public:
    using WindowHandle = void*;  // HWND
    using IconHandle = void*;    // HICON
    using EventHandler = std::function<void(int eventCode)>;

    static constexpr std::uint32_t kIconId = 1;
    static constexpr std::uint32_t kCallbackMessage = 11685;  // 0x2DA5
    static constexpr std::uint32_t kIconFlags = 0x17;  // NIF_MESSAGE|NIF_ICON|NIF_TIP|NIF_INFO
    static constexpr int kTaskbarCreatedEvent = 1120;
    static constexpr int kOwnerDestroyedEvent = 1130;
    // Mouse events as reported by the icon.
    static constexpr int kLeftButtonDown = 513;
    static constexpr int kLeftDoubleClick = 515;
    static constexpr int kRightButtonDown = 516;
    // Balloon icon flags (NIIF_*).
    static constexpr std::uint32_t kBalloonNoIcon = 0;
    static constexpr std::uint32_t kBalloonInfo = 1;
    static constexpr std::uint32_t kBalloonWarning = 2;
    static constexpr std::uint32_t kBalloonError = 3;
    // Byte limits of the record's texts (GBK bytes, without the terminating zero).
    static constexpr std::size_t kTipLimit = 127;
    static constexpr std::size_t kBalloonTitleLimit = 63;
    static constexpr std::size_t kBalloonTextLimit = 255;

    // Finds the notification area's toolbar and registers the "TaskbarCreated" message.
    TrayIcon();
    // The same with a given toolbar window for the toolbar operations.
    explicit TrayIcon(WindowHandle notifyToolbar);
    // Removes the icon and restores the owner's window procedure.
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // 1, 2: the shell's notification toolbars (null when not found).
    WindowHandle mainToolbar() const;
    WindowHandle overflowToolbar() const;
    // 3: adds the icon for `owner`, made from the icon file's image for the small-icon size of the
    // screen (see setIcon). With no icon-file bytes the owner's small icon is used. False when
    // `owner` is not a window or the shell refuses.
    bool addIcon(WindowHandle owner, std::span<const unsigned char> iconFile, std::string_view tip);
    // 4: restores the owner's window procedure and removes the icon.
    bool removeIcon();
    // Removes the icon that another process (a copy of the launcher that was ended from outside,
    // and so could not remove its own) added for its owner window, which may be gone by now.
    static bool removeIconLeftBy(WindowHandle owner);
    // 5: tip cut to kTipLimit bytes.
    bool setTip(std::string_view tip);
    // 6: title cut to kBalloonTitleLimit bytes, text to kBalloonTextLimit; time-out 0 means
    // 3000 ms. An empty text removes a showing balloon.
    bool showBalloon(std::string_view title, std::string_view text, std::uint32_t iconFlags,
                     std::uint32_t timeoutMs = 0);
    // 7: changes the image to the icon file's image for the small-icon size at the system's DPI
    // (16 pixels at 96 DPI, 24 at 144), or the next larger image shrunk to it. With bytes that
    // hold no valid icon it returns false and the old image stays.
    bool setIcon(std::span<const unsigned char> iconFile);
    // 8: creates the icon of image `index` of an icon file (ICO); null when the bytes hold no such
    // image. Width and height come from the image's directory entry. The caller destroys the icon.
    IconHandle iconFromBytes(std::span<const unsigned char> iconFile, int index, int* width,
                             int* height) const;
    // 9: subclasses the owner window so that the icon's events reach `handler`: the icon's mouse
    // messages (513, 515, 516, ...), kTaskbarCreatedEvent, kOwnerDestroyedEvent. Does nothing
    // when there is no owner window. With hasHandler false events are not delivered.
    void setEventHandler(EventHandler handler, bool hasHandler = true);
    // 10: moves the mouse over every point of the toolbar so that it drops icons of ended
    // programs.
    void sweepToolbar(bool overflow);
    // 11 to 18: buttons of the notification toolbar, by index.
    int buttonCommandId(int index);
    int buttonCount(bool overflow);
    bool deleteButton(int index);
    bool hideButton(int index);
    bool showButton(int index);
    bool disableButton(int index);
    bool enableButton(int index);
    std::string buttonText(int index);

    // The record as last sent to the shell (a copy, for inspection).
    NotifyIconRecord iconData() const;
    std::uint32_t taskbarCreatedMessage() const { return taskbarCreatedMessage_; }

  private:
    struct TrayProcedure;
    bool notify(std::uint32_t message);
    bool setButtonHidden(int index, bool hidden);
    bool setButtonEnabled(int index, bool enabled);

    bool onOwnerThread() const;

    std::uint32_t ownerThread_ = 0;
    std::uint32_t taskbarCreatedMessage_ = 0;
    NotifyIconRecord iconData_{};
    void* oldWindowProc_ = nullptr;
    WindowHandle ownerWindow_ = nullptr;
    WindowHandle notifyToolbar_ = nullptr;
    IconHandle ownedIcon_ = nullptr;  // the icon created from bytes now in the record
    EventHandler handler_;
};

}  // namespace vextral
