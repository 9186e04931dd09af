#include "ui/midi/LyricsRenderer.h"

#include "core/lyrics/LyricTableFiller.h"
#include "core/midi/LyricTables.h"

#include <gtest/gtest.h>

#include <functional>

namespace sonavel::ui {
namespace {

const QSize kPanel(600, 200);
const int kRowHeight = 32;

bool isRed(QColor c) {
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}
bool isBlack(QColor c) {
    return c.red() < 40 && c.green() < 40 && c.blue() < 40;
}
bool isWhite(QColor c) {
    return c.red() > 215 && c.green() > 215 && c.blue() > 215;
}
bool isBackground(QColor c) {
    return c == QColor(64, 64, 64);
}

// Pixels of `image` in columns [x0, x1) of the row whose top is `y` that satisfy `test`.
int count(const QImage& image, int x0, int x1, int y, const std::function<bool(QColor)>& test) {
    int n = 0;
    for (int yy = y; yy < std::min(y + kRowHeight, image.height()); ++yy)
        for (int x = std::max(0, x0); x < std::min(x1, image.width()); ++x)
            n += test(image.pixelColor(x, yy)) ? 1 : 0;
    return n;
}

// Line 1 "HELLO WORLD" (two syllables), then "SECOND LINE", "THIRD" and "FOURTH".
core::LyricTables song() {
    core::SyltEntries entries;
    entries.append({1000, "/Hello "});
    entries.append({2000, "world"});
    entries.append({3000, "/second line"});
    entries.append({4000, "/third"});
    entries.append({5000, "/fourth"});
    core::LyricTables t;
    core::LyricTableFiller::mp3Sylt(entries, t);
    return t;
}

TEST(LyricsRenderer, SungPartOfTheCurrentRowIsHighlighted) {
    LyricsRenderer renderer;
    const core::LyricsFont font = core::LyricsLayout::SetLyricsFont();
    // "HELLO " is sung: line 1 is row B, at y 70, under the empty line 0 at y 40.
    const QImage image = renderer.TypeItX5Pic(core::LyricsLayout::forRecord(song(), 1), kPanel, LyricsInks{});
    ASSERT_EQ(image.size(), kPanel);
    const int sung = renderer.textWidth(QStringLiteral("HELLO "), font, font.width);
    const int whole = renderer.textWidth(QStringLiteral("HELLO WORLD"), font, font.width);
    ASSERT_GT(sung, 0);
    ASSERT_LT(whole, kPanel.width() - 10);

    EXPECT_GT(count(image, 0, sung, 70, isRed), 50);
    EXPECT_EQ(count(image, 0, sung, 70, isBlack), 0);
    EXPECT_EQ(count(image, sung + 2, kPanel.width(), 70, isRed), 0);
    EXPECT_GT(count(image, sung + 2, whole, 70, isBlack), 50);
    // Line 0 is empty; the next pair is white.
    EXPECT_EQ(count(image, 0, kPanel.width(), 40, [](QColor c) { return !isBackground(c); }), 0);
    EXPECT_GT(count(image, 0, kPanel.width(), 130, isWhite), 50);
    EXPECT_GT(count(image, 0, kPanel.width(), 160, isWhite), 50);
    EXPECT_EQ(count(image, 0, kPanel.width(), 130, isRed), 0);
    // Right of every row: background only.
    EXPECT_EQ(count(image, whole + 4, kPanel.width(), 0, [](QColor c) { return !isBackground(c); }), 0);
}

TEST(LyricsRenderer, SecondLineOfAPairShowsTheFirstAsSung) {
    LyricsRenderer renderer;
    // "THIRD" (line 3) is sung: lines 2 and 3 in the lower half, line 4 and the end marker above.
    const QImage image = renderer.TypeItX5Pic(core::LyricsLayout::forRecord(song(), 4), kPanel, LyricsInks{});
    EXPECT_GT(count(image, 0, kPanel.width(), 130, isRed), 100);
    EXPECT_EQ(count(image, 0, kPanel.width(), 130, isBlack), 0);
    EXPECT_GT(count(image, 0, kPanel.width(), 160, isRed), 50);
    EXPECT_GT(count(image, 0, kPanel.width(), 40, isWhite), 50);
    EXPECT_GT(count(image, 0, kPanel.width(), 70, isWhite), 50); // the end marker
    EXPECT_EQ(count(image, 0, kPanel.width(), 40, isRed), 0);
}

TEST(LyricsRenderer, LongRowsAreNarrowedAndClipped) {
    LyricsRenderer renderer;
    const core::LyricsFont font = core::LyricsLayout::SetLyricsFont();
    const QSize panel(300, 200);
    core::LyricTables t;
    core::LyricTableFiller::showLyrics(
        "[00:01]" + std::string(30, 'W') + "\r\n[00:02]" + std::string(400, 'W') + "\r\n", t);
    ASSERT_GT(renderer.textWidth(QString(30, 'W'), font, font.width), panel.width());
    const QImage image = renderer.TypeItX5Pic(core::LyricsLayout::forRecord(t, 1), panel, LyricsInks{});
    // Line 1 (row B, being sung) fits narrowed: ink up to the margin, none beyond it.
    const auto ink = [](QColor c) { return !isBackground(c); };
    EXPECT_GT(count(image, 0, panel.width() / 2, 70, isRed), 50);
    EXPECT_GT(count(image, panel.width() - 60, panel.width() - 10, 70, ink), 0);
    EXPECT_EQ(count(image, panel.width() - 9, panel.width(), 70, ink), 0);
    // Line 2 (row C) does not fit even at width 1: drawn to the edge and cut off there.
    EXPECT_GT(count(image, panel.width() - 5, panel.width(), 130, ink), 0);
}

TEST(LyricsRenderer, InksComeFromTheCaller) {
    LyricsRenderer renderer;
    LyricsInks inks;
    inks.highlight = QColor(0, 255, 0);
    inks.background = QColor(10, 20, 30);
    const QImage image = renderer.TypeItX5Pic(core::LyricsLayout::forRecord(song(), 2), kPanel, inks);
    EXPECT_GT(count(image, 0, kPanel.width(), 70, [](QColor c) { return c == QColor(0, 255, 0); }), 50);
    EXPECT_EQ(image.pixelColor(kPanel.width() - 1, kPanel.height() - 1), QColor(10, 20, 30));
}

TEST(LyricsRenderer, PictureSmallerThanTheRowsShowsOnlyItsBackground) {
    LyricsRenderer renderer;
    // The lyrics picture's own size: every row starts below its bottom edge.
    const QImage image =
        renderer.TypeItX5Pic(core::LyricsLayout::forRecord(song(), 1), QSize(81, 33), LyricsInks{});
    EXPECT_EQ(image.size(), QSize(81, 33));
    EXPECT_EQ(count(image, 0, 81, 0, [](QColor c) { return !isBackground(c); }), 0);
}

} // namespace
} // namespace sonavel::ui
