#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/folder_facts.h"

namespace vextral {

// Captions of the menu item that switches logon autostart.
inline constexpr std::string_view kAutostartCaptionOff = "开机自启";
inline constexpr std::string_view kAutostartCaptionOn = "开机自启 √";

// The logon task starts the launcher elevated with User Account Control on, so the notice no
// longer asks anyone to switch it off.
inline constexpr std::string_view kAutostartAddedNotice = "已将Vextral添加到自启动项";
inline constexpr std::string_view kAutostartFailedNotice =
    "自启动项添加失败！\r\n请检查Vextral权限或是否被安全软件拦截";
// The logon task runs the launcher with administrator rights at every logon: only a launcher
// that no one but administrators can replace may be run so.
inline constexpr std::string_view kAutostartNotAdministratorsOnlyNotice =
    "自启动项添加失败！\r\n普通程序也能替换此位置的Vextral，请用安装程序安装后再开启";
inline constexpr std::string_view kAutostartNoAccessListsNotice =
    "自启动项添加失败！\r\n此磁盘不记录文件权限（如FAT32、exFAT），普通程序也能替换其中的"
    "Vextral，请用安装程序安装后再开启";
inline constexpr std::string_view kAutostartRemovableNotice =
    "自启动项添加失败！\r\nVextral位于可移动磁盘或网络位置，别人也能替换它，请用安装程序安装后"
    "再开启";
inline constexpr std::string_view kAutostartRemovedNotice =
    "已删除Vextral的自启动项：它启动的程序普通程序也能替换。请用安装程序安装后再开启";

// Where the program lies (see judgeProgramPlace), and its final path.
using AdministratorsOnlyCheck = std::function<ProgramPlaceReading(std::wstring_view programPath)>;

// The notice of a switch-on refused for a program that lies there.
std::string_view autostartRefusalNotice(ProgramPlace place);

// The autostart entry: one text that starts the launcher at logon (the logon task's action, or
// the Run value of older versions). It holds a path, so it is wide text: any character of the
// launcher's path survives.
class AutostartEntry {
  public:
    virtual ~AutostartEntry() = default;
    // nullopt when the entry does not exist; the empty text for an entry that is not text.
    virtual std::optional<std::wstring> readEntry() const = 0;
    virtual bool writeEntry(std::wstring_view text) = 0;
    // A missing entry counts as deleted.
    virtual bool deleteEntry() = 0;
};

// The entry's text for a launcher path: the path in double quotes followed by " auto".
std::wstring autostartEntryText(std::wstring_view launcherPath);

// Whether the entry starts the launcher in auto mode: its last path component (the text after
// its last backslash, arguments included) contains "auto", ignoring ASCII case.
bool isAutoModeEntry(std::wstring_view entryText);

// True when the entry exists and starts auto mode: the menu item then reads kAutostartCaptionOn.
bool readAutostartState(const AutostartEntry& entry);

// What toggling leaves behind: the menu item's new caption and a notice for the tray balloon
// (empty: show none).
struct AutostartToggleResult {
    std::string caption;
    std::string notice;
};

// Switches autostart from the menu item's current caption: exactly kAutostartCaptionOff means
// off, anything else on. The caption is GBK, the launcher's path wide. It switches on only for a
// launcher that only administrators can change (else the notice says why), and the entry names
// the launcher by its final path, so that no junction on the way can be turned elsewhere later.
AutostartToggleResult toggleAutostart(AutostartEntry& entry, std::string_view currentCaption,
                                      std::wstring_view launcherPath,
                                      const AdministratorsOnlyCheck& administratorsOnly);

// The program an entry starts: its quoted first part, or the text up to its first blank.
std::wstring_view entryProgram(std::wstring_view entryText);

// At start-up: an entry of the launcher's (auto mode) whose program others than administrators
// can change would run that program elevated at every logon, so it is deleted. The notice to
// show (kAutostartRemovedNotice), or an empty text.
std::string dropUnsafeAutostart(AutostartEntry& entry,
                                const AdministratorsOnlyCheck& administratorsOnly);

}  // namespace vextral
