#include "core/app/ConsoleLayout.h"

#include <string>

namespace sonavel::core {

namespace {

// Places are written in pixels of the 15-twip grid, which keeps the table readable.
constexpr int px(int pixels) {
    return pixels * kTwipsPerPixel;
}

constexpr ConsolePlace at(std::string_view name, int x, int y, int w, int h, double pointSize = 0) {
    return {name, px(x), px(y), px(w), px(h), pointSize};
}

constexpr ConsoleGroup group(std::string_view name, std::string_view caption, int x, int y, int w, int h) {
    return {name, caption, px(x), px(y), px(w), px(h)};
}

constexpr double kSmall = 9.75;

// Right of the fixed window (x 736 to 1272): lyrics over effects, and the start-choice box.
// Below it (y 440 to 676): MIDI and song facts, then the track mixer and the recorder.
// clang-format off
constexpr ConsoleGroup kGroups[] = {
    group("grpLyrics", "LYRICS", 736, 4, 536, 266),
    group("grpEffects", "EFFECTS", 736, 276, 536, 366),
    group("grpMidi", "MIDI", 4, 440, 356, 116),
    group("grpFacts", "SONG FACTS", 364, 440, 360, 116),
    group("grpMixer", "TRACK MIXER", 4, 560, 356, 116),
    group("grpRecorder", "RECORDER", 364, 560, 360, 116),
};
// clang-format on

constexpr ConsolePlace kPlaces[] = {
    // Lyrics: the four-row display large enough for all four rows, and its full-screen buttons.
    at("Picture3", 746, 28, 516, 200),
    at("CmdKara", 746, 234, 100, 30),
    at("cmdKaraokeWindowShow", 850, 234, 110, 30),
    at("CmdPrint", 964, 234, 100, 30, kSmall),
    at("SliderPosition", 1068, 238, 110, 24),
    at("lblTrackPosition", 1182, 238, 82, 24, kSmall),

    // Effects: reverb and compressor, the vocal remover, the voice equaliser, gain and bass.
    at("ChkRev", 746, 300, 64, 24),
    at("Sldrev", 814, 300, 394, 24),
    at("LblRev", 1214, 300, 50, 24, kSmall),
    at("Chkphaser", 746, 328, 70, 24),
    at("Sldphaser(1)", 820, 328, 388, 24),
    at("LblCompr", 1214, 328, 50, 24, kSmall),
    at("Chkrem", 746, 356, 170, 24),
    at("Picture6", 920, 356, 24, 24),
    at("LblRem", 948, 356, 130, 24, kSmall),
    at("LblComp", 1086, 356, 178, 24, kSmall),
    at("LblEq", 746, 388, 180, 22, kSmall),
    at("Chkequalizer", 930, 384, 96, 28),
    at("CmdReset", 1032, 384, 70, 28),
    at("PicEq", 1108, 386, 24, 24),
    at("SldEq(0)", 746, 416, 28, 92),
    at("SldEq(1)", 780, 416, 28, 92),
    at("SldEq(2)", 814, 416, 28, 92),
    at("SldEq(3)", 848, 416, 28, 92),
    at("SldEq(4)", 882, 416, 28, 92),
    at("SldEq(5)", 916, 416, 28, 92),
    at("SldEq(6)", 950, 416, 28, 92),
    at("chkAmp", 990, 416, 150, 24),
    at("vcompr(0)", 990, 442, 274, 24),
    at("Slider3(0)", 990, 468, 274, 24),
    at("Slider3(1)", 990, 494, 274, 24),
    // Pitch and tempo of each kind of song, and the beat display.
    at("SldMp3(0)", 746, 524, 200, 24),
    at("LblTone", 950, 524, 50, 24, kSmall),
    at("SldMp3(1)", 1008, 524, 200, 24),
    at("Lbltmp", 1212, 524, 52, 24, kSmall),
    at("HscrollTempo", 746, 550, 200, 24),
    at("LblToneM", 950, 550, 50, 24, kSmall),
    at("Hstempo", 1008, 550, 200, 24),
    at("LbltKTM", 1212, 550, 52, 24, kSmall),
    at("Vscroll1", 746, 576, 28, 60, kSmall),
    at("LblPitch", 778, 578, 40, 24, kSmall),
    at("SldTempo", 1008, 576, 200, 24),
    at("LblTempo", 1212, 576, 52, 24, kSmall),
    at("chkBPMCallback", 822, 606, 210, 24, kSmall),
    at("txtBpmPeriod", 1036, 606, 36, 24, kSmall),
    at("lblBPM", 1076, 606, 188, 24, kSmall),

    // MIDI: the melody switches, the per-song settings, the kind of song and the font volume.
    at("CmdOn", 12, 464, 56, 28),
    at("CmdOff", 72, 464, 56, 28),
    at("CmdMidi", 132, 464, 140, 28, kSmall),
    at("TextR", 278, 466, 34, 24, kSmall),
    at("Sldvol", 320, 462, 28, 88),
    at("LblMidi", 12, 498, 94, 22, kSmall),
    at("LblMp3", 110, 498, 104, 22, kSmall),
    at("LblKZB", 218, 498, 94, 22, kSmall),
    at("LblPrenota", 12, 526, 300, 22, kSmall),

    // Song facts of a MIDI song: title, copyright, beats per minute and key.
    at("Title", 372, 464, 344, 22, kSmall),
    at("Artist", 372, 490, 344, 22, kSmall),
    at("Yizear", 372, 516, 60, 22, kSmall),
    at("GENERE", 440, 516, 276, 22, kSmall),

    // Track mixer: each track's (or MIDI channel's) volume and audible box, the melody slider and
    // the mixdown's progress.
    at("Slider2(0)", 12, 584, 28, 86),
    at("Check1(0)", 42, 586, 20, 24),
    at("Slider2(1)", 70, 584, 28, 86),
    at("Check1(1)", 100, 586, 20, 24),
    at("Slider2(2)", 128, 584, 28, 86),
    at("Check1(2)", 158, 586, 20, 24),
    at("Slider2(3)", 186, 584, 28, 86),
    at("Check1(3)", 216, 586, 20, 24),
    at("SldMidi", 244, 586, 108, 24),
    at("Pbregg", 244, 640, 108, 20),

    // Recorder: input, record, mixdown, stop, the system mixers, and the arming and count-in signs.
    at("cmbInput", 372, 586, 240, 26, kSmall),
    at("cmdplaystop", 618, 586, 98, 28),
    at("CmdRec", 372, 620, 48, 48),
    at("BtnMix", 426, 620, 48, 48),
    at("Cominput", 484, 622, 25, 25),
    at("Comout", 514, 622, 25, 25),
    at("PicStart", 548, 622, 24, 24),
    at("LblTm(0)", 578, 620, 138, 20, kSmall),
    at("LblTm(1)", 578, 644, 138, 20, kSmall),
};

const ConsolePlace* placeOf(std::string_view name) {
    for (const auto& p : kPlaces) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

std::vector<ControlDef> build() {
    static std::vector<std::string> captionNames; // the caption labels' names must outlive the table
    std::vector<ControlDef> all;
    captionNames.reserve(std::size(kGroups));
    for (const auto& g : kGroups) {
        all.push_back({.name = g.name,
                       .kind = ControlKind::Shape,
                       .left = g.left,
                       .top = g.top,
                       .width = g.width,
                       .height = g.height,
                       .borderColour = Rgb{255, 255, 255},
                       .filled = true});
        captionNames.push_back(std::string(g.name) + "Caption");
        all.push_back({.name = captionNames.back(),
                       .kind = ControlKind::Label,
                       .left = g.left + px(12),
                       .top = g.top + px(4),
                       .width = px(160),
                       .height = px(18),
                       .caption = g.caption,
                       .pointSize = kSmall,
                       .transparent = true});
    }
    for (ControlDef c : mainWindowControls()) {
        if (const ConsolePlace* p = placeOf(c.name)) {
            c.left = p->left;
            c.top = p->top;
            c.width = p->width;
            c.height = p->height;
            if (p->pointSize > 0)
                c.pointSize = p->pointSize;
        } else if (isOffscreen(c)) {
            c.left += kConsoleClientWidthTwips; // not in the console: stays out of sight
        }
        all.push_back(c);
    }
    all.push_back({.name = kConsoleStartBox,
                   .kind = ControlKind::CheckBox,
                   .left = px(746),
                   .top = px(650),
                   .width = px(300),
                   .height = px(24),
                   .caption = "Start with the full console",
                   .tooltip = "Open this console instead of the small window at every start",
                   .pointSize = kSmall});
    return all;
}

} // namespace

std::span<const ConsolePlace> consolePlaces() {
    return kPlaces;
}

std::span<const ConsoleGroup> consoleGroups() {
    return kGroups;
}

std::span<const ControlDef> consoleWindowControls() {
    static const std::vector<ControlDef> kAll = build();
    return kAll;
}

} // namespace sonavel::core
