// Beats per minute of an audio song: the reading at Play scaled by the playing tempo, and the
// periodic switch with its period box.
#include "ui/audio/BeatController.h"
#include "ui/audio/PlayerFixture.h"

#include <QAbstractSlider>
#include <QLineEdit>

namespace sonavel::uitest {
namespace {

class BeatControllerTest : public PlayerFixture {
protected:
    ui::BeatController& beats() { return *window().findChild<ui::BeatController*>(); }
    std::string clicks(double bpm) {
        const std::string path = songs.file("clicks.wav");
        EXPECT_TRUE(testsupport::writeWav(path, testsupport::clickTrack(bpm, 32.0)));
        return path;
    }
    // The whole number lblBPM shows, or -1 when it shows none yet.
    int shownBpm() {
        // The prefix is 5 characters long, so "Bpm: 120" gives 120. A text that is no number turns
        // into 0, which the tests' waits for a positive value also pass over.
        const QString t = text("lblBPM");
        return t.startsWith(QStringLiteral("Bpm: ")) ? t.mid(5).toInt() : -1;
    }
};

TEST_F(BeatControllerTest, PlayShowsTheSongsTempoScaledByThePlayingTempo) {
    load(clicks(120.0));
    ASSERT_TRUE(press("CmdPlw"));
    ASSERT_TRUE(waitUntil([this] { return shownBpm() > 0; }, 20000));
    EXPECT_NEAR(shownBpm(), 120, 1);

    window().control<QAbstractSlider>("SldMp3(1)")->setValue(10);
    beats().measureOnPlay();
    // The label still shows 120 until the new reading arrives, so the wait is for more than 125;
    // 120 x 1.1 = 132 is then checked.
    ASSERT_TRUE(waitUntil([this] { return shownBpm() > 125; }, 20000));
    EXPECT_NEAR(shownBpm(), 132, 1) << "120 BPM played 10 % faster";
}

TEST_F(BeatControllerTest, PeriodicReadingsNeedTheBoxAWholePeriodAndAPlayingSong) {
    auto* box = window().control<QAbstractButton>("chkBPMCallback");
    auto* period = window().control<QLineEdit>("txtBpmPeriod");
    load(clicks(120.0));
    box->setChecked(true);
    // The box is ticked, but with no song playing the switch must stay without effect; the later
    // Play picks the tick up.
    beats().periodicSwitch();
    EXPECT_FALSE(beats().meter().periodicRunning()) << "nothing plays yet";

    ASSERT_TRUE(press("CmdPlw"));
    EXPECT_TRUE(beats().meter().periodicRunning()) << "Play applies the ticked box";
    struct Case {
        const char* text;
        bool runs;
    };
    // Play has started the readings, so the first three texts must stop them; the blanks around 5
    // are ignored and it starts them again.
    for (const Case c : {Case{"", false}, Case{"0", false}, Case{"abc", false}, Case{" 5 ", true}}) {
        period->setText(QString::fromLatin1(c.text));
        beats().periodicSwitch();
        EXPECT_EQ(beats().meter().periodicRunning(), c.runs) << '"' << c.text << '"';
    }
    box->setChecked(false);
    beats().periodicSwitch();
    EXPECT_FALSE(beats().meter().periodicRunning());

    // Switched on again first, so that Stop has running readings to end.
    box->setChecked(true);
    beats().periodicSwitch();
    ASSERT_TRUE(press("CmdStw"));
    EXPECT_FALSE(beats().meter().periodicRunning()) << "Stop ends the readings";
}

} // namespace
} // namespace sonavel::uitest
