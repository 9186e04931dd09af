#pragma once
// The main window as data: every control with its place in twips, caption, tooltip, font,
// colours and initial state; the menu bar; the named timers. The UI builds frmMain from
// these tables and nothing else, so the arrangement can be tested without a display.
// Pure constant data; any thread.

#include "core/app/Rgb.h"

#include <optional>
#include <span>
#include <string_view>

namespace sonavel::core {

inline constexpr int kTwipsPerPixel = 15;
// The visible area: controls placed beyond it are never seen (see isOffscreen).
inline constexpr int kWindowWidthTwips = 10860;
inline constexpr int kWindowHeightTwips = 6360;
inline constexpr int kWindowWidthPx = kWindowWidthTwips / kTwipsPerPixel;
inline constexpr int kWindowHeightPx = kWindowHeightTwips / kTwipsPerPixel;
// The client area below the menu bar: it holds every control of the visible area whole,
// down to the song's name along the bottom edge (LabelSongLength ends at 6495).
inline constexpr int kClientWidthTwips = kWindowWidthTwips;
inline constexpr int kClientHeightTwips = 6495;
inline constexpr int kClientWidthPx = kClientWidthTwips / kTwipsPerPixel;
inline constexpr int kClientHeightPx = kClientHeightTwips / kTwipsPerPixel;

inline constexpr Rgb kWindowBackColour{255, 192, 192};
inline constexpr Rgb kWindowTextColour{255, 255, 0};
inline constexpr Rgb kTargetNormal{192, 255, 255};
inline constexpr Rgb kTargetHover{128, 255, 255};
inline constexpr Rgb kTargetPressed{0, 192, 192};

enum class ControlKind {
    Button,        // captioned button with normal/hover/pressed/disabled colours
    PictureButton, // button showing a drawn symbol (see ControlDef::picture)
    Label,
    VSlider, // vertical slider with a caption
    HSlider,
    OptionButton,
    CheckBox,
    PictureBox, // drawing surface (waveform, lyrics)
    Image,      // small decorative picture
    Shape,      // rounded frame
    ComboBox,
    ListBox,
    TextBox,
    MediaPlayer, // the converted-files player panel
};

enum class FontFace { Serif, Sans }; // "Constantia" and "Tahoma"

struct ControlDef {
    std::string_view name; // "CmdSolf(3)": the object name the UI gives the widget
    ControlKind kind;
    int left, top, width, height; // twips from the top-left corner of the client area
    std::string_view caption = {};
    std::string_view tooltip = {};
    std::string_view tooltipTitle = {};
    FontFace face = FontFace::Serif;
    double pointSize = 12.0;
    bool bold = true;
    std::optional<Rgb> foreColour = {};
    std::optional<Rgb> backColour = {};
    std::optional<Rgb> hoverColour = {};
    std::optional<Rgb> pressedColour = {};
    std::optional<Rgb> borderColour = {}; // shapes and bordered labels
    bool filled = false;                  // shapes
    bool visible = true;
    bool enabled = true;
    bool centred = false;
    bool transparent = false;
    bool fitText = false;                      // labels: widen beyond `width` to show the whole text
    int minimum = 0, maximum = 100, value = 0; // sliders
    std::string_view picture = {};             // picture buttons and images: which symbol
};

// Every control of frmMain: the visible ones first, then those placed off the visible area.
std::span<const ControlDef> mainWindowControls();
const ControlDef* findControl(std::string_view name);

// True when the control lies beyond the window's visible area.
constexpr bool isOffscreen(const ControlDef& c) {
    return c.left >= kWindowWidthTwips || c.top >= kWindowHeightTwips;
}

struct MenuDef {
    std::string_view name;
    std::string_view caption;
    std::string_view parent = {}; // empty: top level of the menu bar
    bool visible = true;
    bool enabled = true;
    bool separator = false;
};

std::span<const MenuDef> mainWindowMenus();

struct TimerDef {
    std::string_view name;
    int intervalMs;
};

// The window's timers; all of them are off at start.
std::span<const TimerDef> mainWindowTimers();

// "Sonavel 1.0 -  " after 41 spaces, then one more space and the maker's name.
std::string_view mainWindowTitle();

} // namespace sonavel::core
