/*
 * Checks the table that describes the main window: sizes, places, colours, stacking order and what
 * is shown at the start. The tests read the table only and open no window. Position in the table
 * carries meaning, because a later control is stacked over an earlier one. Coordinates are in
 * twips, 15 to a pixel, and controls beyond the client area are kept in the table but left out of
 * the checks on the visible area.
 */
#include "core/app/MainWindowLayout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace sonavel::core {
namespace {

// All four comparisons must hold. They are strict, so controls that share only an edge do not
// overlap. CmdSolf(0) ends at 120 + 1140 = 1260 and CmdSolf(1) starts at 1320, so for these two
// the second comparison fails.
bool overlaps(const ControlDef& a, const ControlDef& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

// Looks up an entry by name and throws when there is none, so a misspelt name fails the test at
// once. The result refers to the table entry itself, and the index calculation further down
// depends on that.
const ControlDef& control(std::string_view name) {
    const ControlDef* c = findControl(name);
    if (!c)
        throw std::runtime_error("no control " + std::string(name));
    return *c;
}

TEST(MainWindowLayout, FrameIs724By424Pixels) {
    EXPECT_EQ(kWindowWidthPx, 724);
    EXPECT_EQ(kWindowHeightPx, 424);
    EXPECT_EQ(kWindowWidthPx * kTwipsPerPixel, 10860);
}

TEST(MainWindowLayout, NamesAreUniqueAndNonEmpty) {
    std::set<std::string_view> names;
    for (const auto& c : mainWindowControls()) {
        EXPECT_FALSE(c.name.empty());
        EXPECT_TRUE(names.insert(c.name).second) << "duplicate " << c.name;
        EXPECT_GT(c.width, 0) << c.name;
        EXPECT_GT(c.height, 0) << c.name;
    }
}

TEST(MainWindowLayout, TargetGridPlaces) {
    for (int i = 0; i < 10; ++i) {
        const auto& c = control("CmdSolf(" + std::to_string(i) + ")");
        // Even indexes form the left column and odd ones the right, and i / 2 gives the row. For i
        // = 7 this is left 1320 and top 240 + 600 * 3 = 2040.
        EXPECT_EQ(c.left, i % 2 == 0 ? 120 : 1320) << i;
        EXPECT_EQ(c.top, 240 + 600 * (i / 2)) << i;
        EXPECT_EQ(c.width, 1140);
        EXPECT_EQ(c.height, 495);
        EXPECT_EQ(c.backColour, kTargetNormal);
        EXPECT_EQ(c.hoverColour, kTargetHover);
        EXPECT_EQ(c.pressedColour, kTargetPressed);
        EXPECT_DOUBLE_EQ(c.pointSize, 15.75);
    }
}

TEST(MainWindowLayout, ControlsThatMustNotOverlap) {
    // Each group shares an area of the window; no two members may cover each other.
    const std::vector<std::vector<std::string_view>> groups = {
        {"CmdSolf(0)", "CmdSolf(1)", "CmdSolf(2)", "CmdSolf(3)", "CmdSolf(4)", "CmdSolf(5)", "CmdSolf(6)",
         "CmdSolf(7)", "CmdSolf(8)", "CmdSolf(9)", "CmdCarica", "Cmd_Convert", "CmdOut", "SldVolume",
         "LblOt"},
        {"CmdPlw", "CmdPause", "CmdStw", "Sldposition", "Label4"},
        {"CmdJngle(0)", "CmdJngle(1)", "OptTime(0)", "OptTime(1)", "CmdStopJ", "Sld_Jng", "Label8"},
        {"Picture5", "LblInfo"}, // the two waveform panels touch each other by design
        {"Picture1", "LblInfo"},
        {"Shape5", "Shape6", "Shape2", "Shape1"},
    };
    for (const auto& group : groups) {
        for (std::size_t i = 0; i < group.size(); ++i)
            for (std::size_t j = i + 1; j < group.size(); ++j)
                EXPECT_FALSE(overlaps(control(group[i]), control(group[j]))) << group[i] << " / " << group[j];
    }
}

// Controls the user presses or drags; the others only show something.
bool takesInput(ControlKind kind) {
    switch (kind) {
    case ControlKind::Label:
    case ControlKind::Image:
    case ControlKind::Shape:
    case ControlKind::PictureBox:
        return false;
    // Any kind not listed above counts as taking input, so a new display-only kind must be added
    // to the list or the stacking test will misjudge it.
    default:
        return true;
    }
}

TEST(MainWindowLayout, EveryControlOfTheVisibleAreaLiesWholeInTheClientArea) {
    int seen = 0;
    for (const auto& c : mainWindowControls()) {
        if (isOffscreen(c))
            continue;
        ++seen;
        EXPECT_GE(c.left, 0) << c.name;
        EXPECT_GE(c.top, 0) << c.name;
        EXPECT_LE(c.left + c.width, kClientWidthTwips) << c.name;
        EXPECT_LE(c.top + c.height, kClientHeightTwips) << c.name;
    }
    // Keeps the loop from passing on a table in which nearly everything is offscreen.
    EXPECT_GT(seen, 40);
    EXPECT_EQ(kClientWidthPx, 724);
    // Holds only when the height in twips is a whole multiple of 15.
    EXPECT_EQ(kClientHeightPx * kTwipsPerPixel, kClientHeightTwips) << "whole pixels";
}

TEST(MainWindowLayout, NoPassiveControlLiesOverAControlThatTakesInput) {
    // Later controls are stacked over earlier ones. Every control of the visible area may be
    // shown and enabled at some time, so each overlapping pair counts, hidden at start or not.
    const auto all = mainWindowControls();
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const ControlDef& below = all[i];
            const ControlDef& above = all[j];
            if (isOffscreen(below) || isOffscreen(above) || !overlaps(below, above))
                continue;
            // Of the four combinations only one fails, a control that takes input under one that
            // does not. Two buttons on the same place are allowed here, as
            // PairsShareOnePlaceAndShowAtMostOne requires.
            EXPECT_FALSE(takesInput(below.kind) && !takesInput(above.kind))
                << above.name << " lies over " << below.name;
        }
    }
    // The case that was wrong: the info texts' Exit button under the song length.
    const auto index = [&](std::string_view name) { return &control(name) - all.data(); };
    // The indexes come from subtracting pointers, which is valid only while control() and all
    // refer to the same array. The larger index belongs to the control on top.
    EXPECT_GT(index("Cndexit"), index("lblTime"));
}

TEST(MainWindowLayout, HealingToneButtonsNameTheirWaves) {
    EXPECT_EQ(control("CmdJngle(0)").tooltip, "432 Hz Sound Wave");
    EXPECT_EQ(control("CmdJngle(1)").tooltip, "528 Hz Sound Wave");
}

TEST(MainWindowLayout, PairsShareOnePlaceAndShowAtMostOne) {
    const std::pair<std::string_view, std::string_view> pairs[] = {
        {"CmdPlw", "Cmd_play"}, {"CmdStw", "Cmd_Stop"}, {"Cmd_Convert", "Cmd_Annulla"}};
    for (const auto& [a, b] : pairs) {
        const auto& x = control(a);
        const auto& y = control(b);
        EXPECT_EQ(std::tie(x.left, x.top, x.width, x.height), std::tie(y.left, y.top, y.width, y.height))
            << a;
        // Both may be hidden; only showing both at once is wrong.
        EXPECT_FALSE(x.visible && y.visible) << a << " and " << b;
    }
}

TEST(MainWindowLayout, VisibleAtStartAndOffscreenControls) {
    std::set<std::string_view> shown;
    int shapes = 0;
    for (const auto& c : mainWindowControls()) {
        if (isOffscreen(c))
            continue;
        // Shapes are counted apart whether visible or not, so the 37 below are the other controls
        // shown at the start.
        if (c.kind == ControlKind::Shape)
            ++shapes;
        else if (c.visible)
            shown.insert(c.name);
    }
    EXPECT_EQ(shapes, 4);
    EXPECT_EQ(shown.size(), 37u);
    for (const char* hidden : {"Label1", "lblPos", "Cmd_Annulla", "Cndexit", "LblSoundM", "LblSoundS",
                               "ImgNote(0)", "ImgNote(1)", "Picture2", "Cmd_play", "Cmd_Stop"})
        EXPECT_FALSE(shown.count(hidden)) << hidden;
    EXPECT_FALSE(control("Picture2").enabled);

    for (const char* name :
         {"Cmd_432M(0)",    "Cmd_432M(2)", "Cmd_Default",    "Img432(1)",       "LblPitch",   "LblFreqS",
          "cmbInput",       "Label6",      "Label7",         "CmdForum",        "Cominput",   "Comout",
          "Check1(3)",      "Slider2(3)",  "SldMidi",        "cmdplaystop",     "CmdRec",     "Chkrem",
          "CmdMidi",        "BtnMix",      "CmdOn",          "CmdOff",          "LblMidi",    "LblMp3",
          "LblKZB",         "Vscroll1",    "HscrollTempo",   "Hstempo",         "SldTempo",   "SldMp3(0)",
          "SldMp3(1)",      "LblTone",     "LblToneM",       "Lbltmp",          "LblTempo",   "LbltKTM",
          "LblPrenota",     "Sldvol",      "TextR",          "Slider3(0)",      "Slider3(1)", "lblBPM",
          "chkBPMCallback", "Picture3",    "SliderPosition", "lblTrackPosition"})
        EXPECT_TRUE(isOffscreen(control(name))) << name;
    EXPECT_EQ(control("SldTempo").value, 10);
    EXPECT_EQ(control("Cominput").width, 375);
}

TEST(MainWindowLayout, LyricsPictureAndFullScreenButtonsLieRightOfTheWindow) {
    const ControlDef& p = control("Picture3");
    // 15360 twips are 1024 pixels, well past the window's 724.
    EXPECT_EQ(p.left, 15360);
    EXPECT_EQ(p.top, 1560);
    EXPECT_EQ(p.width, 1215);
    EXPECT_EQ(p.height, 495);
    EXPECT_EQ(control("CmdKara").caption, "Karaoke");
    EXPECT_EQ(control("CmdKara").tooltip, "Full Screen");
    EXPECT_EQ(control("cmdKaraokeWindowShow").caption, "FullScreen");
    for (const char* name : {"Picture3", "CmdKara", "cmdKaraokeWindowShow"})
        EXPECT_GE(control(name).left, kWindowWidthTwips) << name;
}

TEST(MainWindowLayout, MenusTimersAndTitle) {
    int hidden = 0;
    for (const auto& m : mainWindowMenus()) {
        // Counts entries with both flags off; one that is only hidden or only disabled does not
        // count.
        if (!m.visible && !m.enabled)
            ++hidden;
    }
    EXPECT_EQ(hidden, 6); // MnuOpenSong, Plmenu, cdripper, menuwave, wavp3, Mhelp
    EXPECT_EQ(mainWindowTimers().size(), 11u);
    for (const auto& t : mainWindowTimers()) {
        if (t.name == "tmrMidiTest") {
            EXPECT_EQ(t.intervalMs, 500);
        } else if (t.name == "tmrSpectrum") {
            EXPECT_EQ(t.intervalMs, 25);
        }
    }
    // The comparison includes the 41 leading spaces and the run of three spaces after the hyphen.
    EXPECT_EQ(mainWindowTitle(), std::string(41, ' ') + "Sonavel 1.0 -   Lumereth");
}

} // namespace
} // namespace sonavel::core
