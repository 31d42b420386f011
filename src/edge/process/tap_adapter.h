#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vextral {

class Companions;
class ConsoleProcess;
class MachineFacts;
class MainWindowPort;

// What marks a TAP-Windows adapter in an adapter description (letter case aside).
inline constexpr std::string_view kTapAdapterMark = "TAP-WINDOWS";
// The edge's detailed help: its adapter section's header, the words of its last line, and an
// adapter's name in the section (a GUID in braces).
inline constexpr std::string_view kTapAdapterSectionHeader = "AVAILABLE TAP ADAPTERS";
inline constexpr std::string_view kEdgeHelpEndMark = "contain in-depth information";
inline constexpr std::string_view kAdapterGuidPattern =
    "(\\{[A-Fa-f0-9]{8}-[A-Fa-f0-9]{4}-[A-Fa-f0-9]{4}-[A-Fa-f0-9]{4}-[A-Fa-f0-9]{12}\\})";
// The help is read in at most this many pieces of at most this many bytes, within this time.
inline constexpr int kEdgeHelpReads = 10;
inline constexpr std::size_t kEdgeHelpPieceBytes = 2048;
inline constexpr int kEdgeHelpReadLimitMs = 10000;
// Once its help is read, the help run is given this long to end by itself, then ended.
inline constexpr int kEdgeHelpEndWaitMs = 2000;

// Whether some adapter of the machine is a TAP-Windows adapter.
bool isTapAdapterInstalled(const MachineFacts& machine);

// Whether the edge's help text is complete (it reached its last line), has the adapter section
// and names no adapter in it. A help cut short, or one without the section, says nothing about
// the adapters: false.
bool helpListsNoTapAdapter(std::string_view help);

// Asks the edge in the temporary directory (`tempDir`, ending in a backslash) for its detailed
// help and whether it lists a TAP adapter it can use. True only when the complete help lists
// none; false when the edge cannot run (not yet written, not in place) or its help is cut short
// (also by kEdgeHelpReadLimitMs passing before its last line). Returns only once the help run has
// ended (ended by force after kEdgeHelpEndWaitMs): within kEdgeHelpReadLimitMs and twice
// kEdgeHelpEndWaitMs, whatever the edge does.
bool isTapAdapterUnavailable(Companions& companions, ConsoleProcess& console,
                             const std::wstring& tempDir);

// What ensureTapDriver works with.
struct TapDriverServices {
    const MachineFacts& machine;
    Companions& companions;
    MainWindowPort& window;
};

// At start-up: when the machine has no TAP-Windows adapter, writes the TAP installer and runs it
// silently, with the main window's caption saying so, then tells the user how it went. False when
// the installer cannot be put in place: the launcher must then end.
bool ensureTapDriver(const TapDriverServices& services);

}  // namespace vextral
