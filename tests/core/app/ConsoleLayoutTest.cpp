/*
 * Checks the table of controls for the larger console window against the table of the smaller
 * fixed window it grows from. Controls visible in the fixed window must keep their place and look;
 * those parked offscreen there are either given a place in one of the groups of the added area or
 * stay out of sight. Positions are in twips and are compared as plain rectangles, so no window is
 * opened.
 */
#include "core/app/ConsoleLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace sonavel::core {
namespace {

// Two rectangles overlap when their ranges cross on both axes. The comparisons are strict, so
// touching edges do not count: with a.left 0, a.width 100 and b.left 100, 100 < 100 fails.
bool overlaps(const ControlDef& a, const ControlDef& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

// Edges may coincide, so a rectangle contains one of its own size and place.
bool contains(const ControlDef& outer, const ControlDef& inner) {
    return inner.left >= outer.left && inner.top >= outer.top &&
           inner.left + inner.width <= outer.left + outer.width &&
           inner.top + inner.height <= outer.top + outer.height;
}

const ControlDef& consoleControl(std::string_view name) {
    for (const auto& c : consoleWindowControls())
        if (c.name == name)
            return c;
    // An unknown name throws, which fails the test with that name instead of handing back a
    // reference to nothing.
    throw std::runtime_error("no console control " + std::string(name));
}

bool isGroupFrame(const ControlDef& c) {
    for (const auto& g : consoleGroups())
        if (g.name == c.name)
            return true;
    return false;
}

// Controls the console shows that the fixed window does not: the groups, the controls given
// a place and the start-choice box.
std::vector<ControlDef> grownAreaControls() {
    std::vector<ControlDef> out;
    for (const auto& c : consoleWindowControls()) {
        const ControlDef* fixed = findControl(c.name);
        // A null result from findControl means the fixed window has no such control, so it must be
        // tested before the pointer is dereferenced for isOffscreen.
        if (!isBeyondConsole(c) && (!fixed || isOffscreen(*fixed)))
            out.push_back(c);
    }
    return out;
}

TEST(ConsoleLayout, EveryPlaceNamesOneControlOfTheWindowOnce) {
    std::set<std::string_view> names;
    for (const auto& p : consolePlaces()) {
        EXPECT_NE(findControl(p.name), nullptr) << p.name;
        EXPECT_TRUE(names.insert(p.name).second) << "placed twice: " << p.name;
    }
    std::set<std::string_view> all;
    for (const auto& c : consoleWindowControls())
        EXPECT_TRUE(all.insert(c.name).second) << "built twice: " << c.name;
}

TEST(ConsoleLayout, TheFixedWindowsControlsKeepTheirPlacesAndLooks) {
    for (const auto& c : mainWindowControls()) {
        if (isOffscreen(c))
            continue;
        const ControlDef& inConsole = consoleControl(c.name);
        EXPECT_EQ(inConsole.left, c.left) << c.name;
        EXPECT_EQ(inConsole.top, c.top) << c.name;
        EXPECT_EQ(inConsole.width, c.width) << c.name;
        EXPECT_EQ(inConsole.height, c.height) << c.name;
        EXPECT_EQ(inConsole.pointSize, c.pointSize) << c.name;
        EXPECT_EQ(inConsole.caption, c.caption) << c.name;
    }
}

TEST(ConsoleLayout, ControlsWithoutAPlaceStayOutOfSight) {
    std::set<std::string_view> placed;
    for (const auto& p : consolePlaces())
        placed.insert(p.name);
    for (const auto& c : mainWindowControls()) {
        if (!isOffscreen(c) || placed.contains(c.name))
            continue;
        EXPECT_TRUE(isBeyondConsole(consoleControl(c.name))) << c.name;
    }
}

TEST(ConsoleLayout, EveryControlOfTheGrownAreaLiesInsideTheClientArea) {
    const auto grown = grownAreaControls();
    // Guards against a nearly empty list, with which the loop below would pass without checking
    // much.
    EXPECT_GT(grown.size(), 60u);
    for (const auto& c : grown) {
        EXPECT_GE(c.left, 0) << c.name;
        EXPECT_GE(c.top, 0) << c.name;
        EXPECT_LE(c.left + c.width, kConsoleClientWidthTwips) << c.name;
        EXPECT_LE(c.top + c.height, kConsoleClientHeightTwips) << c.name;
        // Nothing of the grown area reaches into the fixed window's part.
        EXPECT_TRUE(c.left >= kClientWidthTwips || c.top >= kClientHeightTwips) << c.name;
    }
}

TEST(ConsoleLayout, NoControlOfTheGrownAreaOverlapsAnother) {
    // Frames lie under their groups; every other pair is apart, whatever is shown or hidden.
    const auto grown = grownAreaControls();
    // j starts at i + 1, so each pair is looked at once and no control is compared with itself.
    // This pass skips pairs with a frame; the second pass takes only pairs of two frames.
    for (std::size_t i = 0; i < grown.size(); ++i) {
        for (std::size_t j = i + 1; j < grown.size(); ++j) {
            if (isGroupFrame(grown[i]) || isGroupFrame(grown[j]))
                continue;
            EXPECT_FALSE(overlaps(grown[i], grown[j])) << grown[i].name << " and " << grown[j].name;
        }
    }
    for (std::size_t i = 0; i < grown.size(); ++i) {
        for (std::size_t j = i + 1; j < grown.size(); ++j) {
            if (isGroupFrame(grown[i]) && isGroupFrame(grown[j])) {
                EXPECT_FALSE(overlaps(grown[i], grown[j])) << grown[i].name << " and " << grown[j].name;
            }
        }
    }
}

TEST(ConsoleLayout, EveryPlacedControlAndCaptionLiesInsideOneGroup) {
    std::map<std::string_view, int> members;
    // Besides returning the number of groups around a control, this adds to members, so each
    // control must be passed through it once for the counts below to hold.
    auto inGroups = [&](const ControlDef& c) {
        int n = 0;
        for (const auto& g : consoleGroups())
            if (contains(consoleControl(g.name), c)) {
                ++n;
                ++members[g.name];
            }
        return n;
    };
    for (const auto& p : consolePlaces())
        EXPECT_EQ(inGroups(consoleControl(p.name)), 1) << p.name;
    for (const auto& g : consoleGroups()) {
        const ControlDef& caption = consoleControl(std::string(g.name) + "Caption");
        EXPECT_EQ(caption.caption, g.caption);
        EXPECT_EQ(inGroups(caption), 1) << g.name;
        // The caption was counted just above, so 3 is reached with two placed controls.
        EXPECT_GE(members[g.name], 3) << g.name << " holds its caption and at least two controls";
    }
}

TEST(ConsoleLayout, TheLyricsPictureShowsAllFourRowsAndTheKaraokeButtonsAreOnScreen) {
    const ControlDef& picture = consoleControl("Picture3");
    EXPECT_GE(picture.height / kTwipsPerPixel, 192) << "the lowest row ends at 192 pixels";
    EXPECT_GE(picture.width / kTwipsPerPixel, 400);
    for (const char* name : {"CmdKara", "cmdKaraokeWindowShow", "ChkRev", "Title", "GENERE"})
        EXPECT_FALSE(isBeyondConsole(consoleControl(name))) << name;
    EXPECT_EQ(consoleControl("CmdKara").caption, "Karaoke");
    EXPECT_EQ(consoleControl("CmdKara").tooltip, "Full Screen");
    EXPECT_EQ(consoleControl("cmdKaraokeWindowShow").caption, "FullScreen");
}

TEST(ConsoleLayout, FitsA1366By768Screen) {
    EXPECT_LE(kConsoleClientWidthPx, 1366);
    // The 60 pixels set aside leave at most 708 for the client area.
    EXPECT_LE(kConsoleClientHeightPx + 60, 768) << "room for a title bar and the menu bar";
    EXPECT_GT(kConsoleClientWidthPx, kClientWidthPx);
    EXPECT_GT(kConsoleClientHeightPx, kClientHeightPx);
}

} // namespace
} // namespace sonavel::core
