#pragma once
// The full console as data: the same main window with its client area grown to the right and
// below, so that the controls the fixed window keeps out of sight stand in labelled groups
// (lyrics, effects, MIDI, song facts, track mixer, recorder). The console only gives new
// places to existing controls; a control it does not place stays beyond the grown area.
// Pure constant data; any thread.

#include "core/app/MainWindowLayout.h"

#include <span>
#include <string_view>
#include <vector>

namespace sonavel::core {

// 1280 x 680 pixels: the fixed window's 724 x 433 in the top-left corner, the lyrics and
// effects to its right, the other groups below it; small enough for a 1366 x 768 screen.
inline constexpr int kConsoleClientWidthTwips = 19200;
inline constexpr int kConsoleClientHeightTwips = 10200;
inline constexpr int kConsoleClientWidthPx = kConsoleClientWidthTwips / kTwipsPerPixel;
inline constexpr int kConsoleClientHeightPx = kConsoleClientHeightTwips / kTwipsPerPixel;

// A new place for a control of the main window, in twips of the client area.
struct ConsolePlace {
    std::string_view name;
    int left, top, width, height;
    double pointSize = 0; // 0: the control keeps its own font size
};

// A labelled frame around one group of controls.
struct ConsoleGroup {
    std::string_view name; // "grpLyrics": the frame; its caption label is name + "Caption"
    std::string_view caption;
    int left, top, width, height;
};

std::span<const ConsolePlace> consolePlaces();
std::span<const ConsoleGroup> consoleGroups();

// The check box that makes the console the window of every start.
inline constexpr std::string_view kConsoleStartBox = "ChkConsoleStart";

// Every control of the console window in building order: the group frames and captions, the
// main window's controls (placed by consolePlaces() or moved beyond the grown area), then the
// console's own start-choice box.
std::span<const ControlDef> consoleWindowControls();

// True when the control lies beyond the console's client area.
constexpr bool isBeyondConsole(const ControlDef& c) {
    return c.left >= kConsoleClientWidthTwips || c.top >= kConsoleClientHeightTwips;
}

} // namespace sonavel::core
