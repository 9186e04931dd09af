/*
 * Plays songs of one constant level, draws a single tick and compares the result cell by cell in
 * the raster, then by samples in both picture boxes. Raster rows count from the bottom and image
 * rows from the top, so the checks flip the row between the two. The remaining tests cover
 * clearing the panels and drawing without a stream.
 */
#include "ui/visual/WaveformController.h"
#include "ui/app/ShellController.h"
#include "ui/audio/PlayerFixture.h"
#include "ui/widgets/PictureBox.h"

#include <QTimer>

namespace sonavel::uitest {
namespace {

using core::WaveformRaster;

class WaveformControllerTest : public PlayerFixture {
protected:
    // Plays `song` long enough for the latest output to be the song, then draws one tick.
    void drawWhilePlaying(const std::string& song) {
        // A failed ASSERT in here leaves just this helper, and the calling test goes on to its own
        // checks.
        load(song);
        ASSERT_TRUE(press("CmdPlw"));
        runFor(400);
        // Called directly, so the drawing does not depend on when the timer fires.
        waveform().tick();
    }
    ui::WaveformController& waveform() { return *window().controller<ui::WaveformController>(); }
    const QImage& panel(const char* name) { return window().control<ui::PictureBox>(name)->image(); }
    // The three palette entries the display uses.
    static QRgb colour(int index) {
        switch (index) {
        case WaveformRaster::kEvenChannelColour:
            return qRgb(2, 254, 0);
        case WaveformRaster::kOddChannelColour:
            return qRgb(254, 2, 0);
        default:
            return qRgb(0, 0, 0);
        }
    }
    // Every column has `index` on bottom-up row `row` and nothing else is drawn.
    void expectFlatLine(int row, int index) {
        const WaveformRaster& r = waveform().raster();
        for (int x = 0; x < WaveformRaster::kWidth; ++x) {
            for (int y = 0; y < WaveformRaster::kHeight; ++y) {
                const int expected = y == row ? index : 0;
                // Fatal, so a wrong picture stops at its first bad cell and does not report
                // thousands.
                ASSERT_EQ(r.at(x, y), expected) << "column " << x << " row " << y;
            }
        }
        // Both panels hold the same unscaled image, the picture's top row first.
        for (const char* name : {"Picture1", "Picture5"}) {
            const QImage& img = panel(name);
            ASSERT_EQ(img.size(), QSize(WaveformRaster::kWidth, WaveformRaster::kHeight)) << name;
            for (int x : {0, 100, 367}) {
                // With 140 rows, raster row 70 is image row 69, and raster row 0 is image row 139.
                EXPECT_EQ(img.pixel(x, WaveformRaster::kHeight - 1 - row), colour(index)) << name;
                // The black sample must miss the line. A line on row 70 is sampled at image row
                // 10, one on row 0 or 139 at image row 70.
                EXPECT_EQ(img.pixel(x, row == 70 ? 10 : 70), colour(0)) << name;
            }
        }
    }
};

TEST_F(WaveformControllerTest, SilentStereoDrawsTheRightChannelOverTheLeftOnRow70) {
    drawWhilePlaying(constantSong("silence.wav", 0.0f, 2, 2));
    expectFlatLine(70, WaveformRaster::kOddChannelColour);
}

TEST_F(WaveformControllerTest, FullScaleLandsOnTheBottomAndTopRows) {
    // Positive levels go downwards: 1.0 is row 0, silence is row 70 and -1.0 is row 139.
    const std::pair<float, int> cases[] = {{1.0f, 0}, {-1.0f, 139}};
    for (const auto& [level, row] : cases) {
        SCOPED_TRACE(level);
        drawWhilePlaying(constantSong(level > 0 ? "plus.wav" : "minus.wav", level, 2, 2));
        expectFlatLine(row, WaveformRaster::kOddChannelColour);
        ASSERT_TRUE(press("CmdStw"));
    }
}

TEST_F(WaveformControllerTest, MonoDrawsOneGreenTrace) {
    drawWhilePlaying(constantSong("mono.wav", 0.0f, 2, 1));
    expectFlatLine(70, WaveformRaster::kEvenChannelColour);
}

TEST_F(WaveformControllerTest, LastImageStaysWhenTheSongEndsUntilCleared) {
    drawWhilePlaying(constantSong("silence.wav", 0.0f, 2, 2));
    // A tick draws an image even without a stream, so a running timer could refill the panels
    // after Clear().
    window().timer("tmrSpectrum")->stop();
    EXPECT_FALSE(panel("Picture1").isNull());
    window().shell().Clear();
    EXPECT_TRUE(panel("Picture1").isNull());
    EXPECT_TRUE(panel("Picture5").isNull());
}

TEST_F(WaveformControllerTest, NoStreamGivesABlackImage) {
    waveform().tick();
    const QImage& img = panel("Picture5");
    ASSERT_FALSE(img.isNull());
    // Image row 69 is where the line for silence would be, so black here means that no trace was
    // drawn.
    EXPECT_EQ(img.pixel(0, 69), colour(0));
    EXPECT_EQ(img.pixel(367, 0), colour(0));
}

} // namespace
} // namespace sonavel::uitest
