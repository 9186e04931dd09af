/*
 * Builds the table of controls that lie outside the visible area. A cell number is turned into a
 * place on a five-column grid by off(), and slider() adds a range to that; the other helpers each
 * take a finished definition, change one aspect and return it, so they can be nested in any table
 * row. Everything is evaluated at compile time, and offscreenControls() hands out the result. The
 * texts are views of string literals, which live as long as the program.
 */
#include "core/app/LayoutParts.h"

namespace sonavel::core {

namespace {
using K = ControlKind;

// Controls that hold state for the player, MIDI, archive, recorder and effects code but are
// not shown: laid out on a grid to the right of the visible area, one cell each.
constexpr int kCellWidth = 1800;
// The cell is larger than the standard control of 1695 x 495, which leaves gaps of 105 twips (7
// pixels) across and 225 twips (15 pixels) down.
constexpr int kCellHeight = 720;
// Changing the column count moves nearly every control, since both the column and the row are
// derived from it.
constexpr int kColumns = 5;
// The first column starts at 10860 + 180 = 11040, so isOffscreen() holds for every grid cell
// through its left edge alone, whatever its row. Cell 7 is in column 7 % 5 = 2 and starts at 11040
// + 3600 = 14640. The last column starts at 18240, still left of the console's width of 19200, so
// a grid cell is not by itself outside the console window.
constexpr int cellLeft(int cell) {
    return kWindowWidthTwips + 180 + (cell % kColumns) * kCellWidth;
}
// Integer division gives the row: cell 7 is in row 1, at 120 + 720 = 840, and cell 94 is in row
// 18, at 13080. Rows 0 to 13 start above the console's height of 10200; row 14 starts exactly on
// it and counts as beyond.
constexpr int cellTop(int cell) {
    return 120 + (cell / kColumns) * kCellHeight;
}

// Gives the standard size and leaves all other fields at the defaults of ControlDef: bold 12-point
// serif, visible and enabled. The designated initialisers must keep the order in which ControlDef
// declares its members, or the code does not compile.
constexpr ControlDef off(int cell, std::string_view name, ControlKind kind, std::string_view caption = {},
                         std::string_view tooltip = {}) {
    return {.name = name,
            .kind = kind,
            .left = cellLeft(cell),
            .top = cellTop(cell),
            .width = 1695,
            .height = 495,
            .caption = caption,
            .tooltip = tooltip};
}

// Starts from off() and then replaces the default range of 0 to 100. The value is stored as given,
// without clamping, so each row must keep lo <= value <= hi. Vertical sliders get the same wide,
// low box as horizontal ones unless sized() is applied.
constexpr ControlDef slider(int cell, std::string_view name, ControlKind kind, std::string_view caption,
                            int lo, int hi, int value) {
    ControlDef s = off(cell, name, kind, caption);
    s.minimum = lo;
    s.maximum = hi;
    s.value = value;
    return s;
}

// Clears only the visible flag; the control stays enabled. The parameter is a copy, so the
// definition passed in is untouched.
constexpr ControlDef hiddenOff(ControlDef s) {
    s.visible = false;
    return s;
}

// Sets the title alone; the tooltip text comes from the last argument of off().
constexpr ControlDef withTitle(ControlDef s, std::string_view title) {
    s.tooltipTitle = title;
    return s;
}

// Width and height are in twips, so 375 x 375 is a square of 25 pixels. The top-left corner stays
// where the grid put it.
constexpr ControlDef sized(ControlDef s, int w, int h) {
    s.width = w;
    s.height = h;
    return s;
}

// Overrides the grid place, after which the cell number no longer has any effect. The new place
// must still satisfy isOffscreen() by one edge: the song facts at left 600 are within the window's
// width and rely on tops from 12360 on, past the height of 6360, while Picture3 at top 1560 relies
// on its left of 15360.
constexpr ControlDef placed(ControlDef s, int left, int top) {
    s.left = left;
    s.top = top;
    return s;
}

// Names the symbol to draw; without it a picture button carries an empty picture name.
constexpr ControlDef pictured(ControlDef s, std::string_view picture) {
    s.picture = picture;
    return s;
}

// Needed for sliders, because slider() has no tooltip parameter.
constexpr ControlDef tipped(ControlDef s, std::string_view tooltip) {
    s.tooltip = tooltip;
    return s;
}

// Cell numbers run from 0 to 94 without gaps or repeats, also for the placed rows, whose own cells
// stay free. Using a number twice would lay two controls over each other. The next free number is
// 95, in column 0 of row 19, at left 11040 and top 13800.
constexpr ControlDef kOffscreen[] = {
    // Reference tuning
    off(0, "Cmd_432M(0)", K::Button, "432 Hz"),
    off(1, "Cmd_432M(1)", K::Button, "440 Hz"),
    off(2, "Cmd_432M(2)", K::Button, "528 Hz"),
    withTitle(off(3, "Cmd_Default", K::Button, "Default", "Default Tone"), "Default Tone"),
    hiddenOff(off(4, "Img432(0)", K::Image)),
    hiddenOff(off(5, "Img432(1)", K::Image)),
    hiddenOff(off(6, "Img432(2)", K::Image)),
    off(7, "LblPitch", K::Label, "0"),
    off(8, "LblFreqS", K::Label),
    // Links and mixers
    off(9, "Label6", K::Label),
    off(10, "Label7", K::Label),
    off(11, "CmdForum", K::Button, "Forum"),
    pictured(sized(off(12, "Cominput", K::PictureButton, {}, "Input Control"), 375, 375), "input"),
    pictured(sized(off(13, "Comout", K::PictureButton, {}, "Output Control"), 375, 375), "output"),
    // Recorder and mixer
    off(14, "cmbInput", K::ComboBox),
    off(15, "Check1(3)", K::CheckBox),
    slider(16, "Slider2(3)", K::VSlider, {}, 0, 127, 0),
    slider(17, "SldMidi", K::HSlider, {}, 0, 127, 0),
    off(18, "cmdplaystop", K::Button, "Stop"),
    pictured(off(19, "CmdRec", K::PictureButton, {}, "Rec"), "rec"),
    off(20, "BtnMix", K::PictureButton, {}, "MixDown"),
    hiddenOff(off(21, "Picture6", K::Image)),
    hiddenOff(off(22, "LblRem", K::Label)),
    // Song kind and MIDI
    off(23, "Chkrem", K::CheckBox, "Vocal Remover"),
    off(24, "CmdMidi", K::Button, "SAVE MODIFY", "Save Modify"),
    off(25, "CmdOn", K::Button, "On"),
    off(26, "CmdOff", K::Button, "Off"),
    hiddenOff(off(27, "LblMidi", K::Label, "MIDIFILE")),
    hiddenOff(off(28, "LblMp3", K::Label, "AUDIO FILE")),
    hiddenOff(off(29, "LblKZB", K::Label, "KZB FILE")),
    off(30, "LblPrenota", K::Label),
    slider(31, "Sldvol", K::VSlider, {}, 1, 10, 5),
    off(32, "TextR", K::TextBox, "5"),
    // Pitch and tempo panels
    slider(33, "Vscroll1", K::VSlider, "MidiPitch", -10, 10, 0),
    slider(34, "HscrollTempo", K::HSlider, "Pitch Multitrack", -8, 8, 0),
    slider(35, "Hstempo", K::HSlider, "Tempo KZB", -30, 30, 0),
    slider(36, "SldTempo", K::HSlider, "TempoMidi", 0, 20, 10),
    slider(37, "SldMp3(0)", K::HSlider, "Pitch", -8, 8, 0),
    slider(38, "SldMp3(1)", K::HSlider, "Tempo", -30, 30, 0),
    off(39, "LblTone", K::Label, "0"),
    off(40, "LblToneM", K::Label, "0"),
    off(41, "Lbltmp", K::Label, "0%"),
    off(42, "LblTempo", K::Label, "0%"),
    off(43, "LbltKTM", K::Label, "0%"),
    // Effects and beats
    slider(44, "Slider3(0)", K::HSlider, "BassBooster", 0, 100, 0),
    slider(45, "Slider3(1)", K::HSlider, {}, 0, 100, 0),
    off(46, "Chkphaser", K::CheckBox, "Cmp", "Compressor On/Off"),
    off(47, "ChkRev", K::CheckBox, "Rev", "Reverb On/Off"),
    off(48, "lblBPM", K::Label),
    off(49, "chkBPMCallback", K::CheckBox, "BPM by period of seconds:"),
    // Lyrics
    // The karaoke display keeps its own place and size; the full-screen buttons below open nothing.
    placed(sized(off(50, "Picture3", K::PictureBox), 1215, 495), 15360, 1560),
    off(51, "LyricsRef", K::ListBox),
    slider(52, "SliderPosition", K::HSlider, {}, 0, 100, 0),
    off(53, "lblTrackPosition", K::Label),
    off(54, "CmdKara", K::Button, "Karaoke", "Full Screen"),
    off(55, "cmdKaraokeWindowShow", K::Button, "FullScreen"),
    // Voice reverb, music compressor, voice equaliser and the vocal remover's extras
    slider(56, "Sldrev", K::HSlider, "Voice Reverb", 0, 20, 3),
    off(57, "LblRev", K::Label, "Off"),
    tipped(slider(58, "Sldphaser(1)", K::HSlider, "Music Compr", 0, 20, 2), "Compressor  Level"),
    off(59, "LblCompr", K::Label, "Off"),
    hiddenOff(off(60, "LblComp", K::Label, "MusicCompress")),
    off(61, "Chkequalizer", K::Button, "EQ/OFF", "EqEffects  On/Off"),
    slider(62, "SldEq(0)", K::VSlider, {}, -10, 10, 0),
    slider(63, "SldEq(1)", K::VSlider, {}, -10, 10, 0),
    slider(64, "SldEq(2)", K::VSlider, {}, -10, 10, 0),
    slider(65, "SldEq(3)", K::VSlider, {}, -10, 10, 0),
    slider(66, "SldEq(4)", K::VSlider, {}, -10, 10, 0),
    slider(67, "SldEq(5)", K::VSlider, {}, -10, 10, 0),
    slider(68, "SldEq(6)", K::VSlider, {}, -10, 10, 0),
    off(69, "CmdReset", K::Button, "Reset", "Reset Eq"),
    hiddenOff(off(70, "PicEq", K::Image)),
    off(71, "LblEq", K::Label, "VOICE  EQUALIZER"),
    off(72, "chkAmp", K::CheckBox, "Amplitude"),
    slider(73, "vcompr(0)", K::HSlider, "Gain Audio", 0, 20, 10),
    // Lyrics printing
    off(74, "CmdPrint", K::Button, "Print Lyrics"),
    // Song facts of a MIDI song, below the window: title, copyright, tempo and key.
    placed(sized(off(75, "Title", K::TextBox), 4500, 240), 600, 12360),
    placed(sized(off(76, "Artist", K::TextBox), 4500, 240), 600, 12600),
    placed(sized(off(77, "Yizear", K::TextBox), 900, 240), 600, 12840),
    placed(sized(off(78, "GENERE", K::TextBox), 2400, 240), 600, 13080),
    // The period in seconds of chkBPMCallback's beat reports.
    off(79, "txtBpmPeriod", K::TextBox, "10", "Seconds between beat readings"),
    // Multitrack archive: track volumes and audible boxes, information labels, mixdown progress
    slider(80, "Slider2(0)", K::VSlider, "Music Track", 1, 127, 1),
    slider(81, "Slider2(1)", K::VSlider, "VOICE", 1, 127, 50),
    slider(82, "Slider2(2)", K::VSlider, {}, 1, 127, 10),
    off(83, "Check1(0)", K::CheckBox),
    off(84, "Check1(1)", K::CheckBox),
    off(85, "Check1(2)", K::CheckBox),
    hiddenOff(off(86, "KZBTitle", K::Label)),
    hiddenOff(off(87, "KZBArtista", K::Label)),
    hiddenOff(off(88, "KZBEditore", K::Label)),
    hiddenOff(off(89, "KZBDisco", K::Label)),
    hiddenOff(off(90, "KZBTono", K::Label)),
    hiddenOff(slider(91, "Pbregg", K::HSlider, {}, 0, 100, 0)),
    // Recorder: the armed labels and the count-in picture.
    hiddenOff(off(92, "LblTm(0)", K::Label, " Record  On ")),
    hiddenOff(off(93, "LblTm(1)", K::Label, " Press Play")),
    hiddenOff(off(94, "PicStart", K::Image)),
};
} // namespace

// Keeps the table's order, and the span's length follows the array.
std::span<const ControlDef> offscreenControls() {
    return kOffscreen;
}

} // namespace sonavel::core
