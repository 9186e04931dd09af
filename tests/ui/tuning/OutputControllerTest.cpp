/*
 * Presses CmdOut and drives the converted player inside a started shell window, with scripted
 * answers standing in for the file dialog. A test queues its answer in dialogs.files before the
 * press, then reads the outcome from the recorded requests, waits and messages and from the
 * widgets themselves. The transport test skips the button and hands the player a song directly, so
 * that its buttons and slider can be checked against the engine's own position.
 */
#include "ui/support/WindowTest.h"

#include "support/AudioFixtures.h"
#include "ui/tuning/OutputController.h"
#include "ui/widgets/ConvertedPlayer.h"
#include "ui/widgets/SonaButton.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QLabel>

namespace sonavel::uitest {
namespace {

class OutputTest : public WindowTest {
protected:
    // The shell has to be started before any control or controller is looked up. A failed ASSERT
    // here also keeps the test body from running, so the tests can use player() without meeting
    // null.
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(startShell());
        ASSERT_NE(window().controller<ui::OutputController>(), nullptr);
        ASSERT_NE(player(), nullptr);
        // A target chosen and shown, the player's Play enabled.
        for (int i = 0; i < 10; ++i)
            target(i)->setBackColour(QColor(0, 0, 0));
        // Text, enabled state and black buttons are all the opposite of what a press should leave
        // behind. Without this preset the checks after cancelling could pass on a window that
        // nothing had touched.
        window().control<QLabel>("LblFreq")->setText(QStringLiteral("432 Hz"));
        window().control("CmdPlw")->setEnabled(true);
    }
    // The index is part of the control's name, so target(3) looks up "CmdSolf(3)". The tests use 0
    // to 9.
    ui::SonaButton* target(int i) {
        return window().control<ui::SonaButton>("CmdSolf(" + std::to_string(i) + ")");
    }
    ui::ConvertedPlayer* player() { return window().control<ui::ConvertedPlayer>("WindowsMediaPlayer1"); }
    void press() { window().control<QAbstractButton>("CmdOut")->click(); }
    QString convertFolder() const { return QString::fromStdString((home() / "CONVERT").string()); }

    // A short converted file in CONVERT, as a conversion of a WAV song leaves it.
    QString convertedSong() {
        // The length of three seconds matters: the transport test expects it back as "0:03" in the
        // time text.
        const std::string path = (home() / "CONVERT" / "432 Hz-song.wav").string();
        // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(testsupport::writeWav(
            path, testsupport::tunedChord(432.0, testsupport::aMajorChord(), 3.0, 44100, 2)));
        return QString::fromStdString(path);
    }
};

TEST_F(OutputTest, CancellingLeavesPlayDisabledAndTheTargetDisplayCleared) {
    // An empty optional is the scripted answer for a cancelled dialog.
    dialogs.files.push_back(std::nullopt);
    press();

    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const ui::FileRequest& request = dialogs.fileRequests[0];
    EXPECT_EQ(request.title, "Load Converted File");
    EXPECT_EQ(request.initialFolder, convertFolder());
    EXPECT_EQ(request.filterLabel, "File Audio (mp3/wav/)");
    // Case is ignored but the dot and the end of the name count: "x.MP3" matches, while
    // "song.mp3.txt" and a bare "mp3" do not.
    for (const char* name : {"432 Hz-a.mp3", "x.MP3", "432 Hz-song.wav", "TAKE.WAV"})
        EXPECT_TRUE(ui::matchesFilter(request, QString::fromLatin1(name))) << name;
    for (const char* name : {"song.flac", "song.mp3.txt", "mp3"})
        EXPECT_FALSE(ui::matchesFilter(request, QString::fromLatin1(name))) << name;
    // Cancelling costs just the first wait of 1000. A chosen file adds a second one of 2000, as
    // the next test shows.
    EXPECT_EQ(dialogs.waits, std::vector<int>{1000});

    EXPECT_FALSE(window().control("CmdPlw")->isEnabled());
    EXPECT_TRUE(window().control<QLabel>("LblFreq")->text().isEmpty());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(target(i)->backColour(), QColor(192, 255, 255)) << i;
    EXPECT_FALSE(player()->isEnabled());
    // Channel 0 means that the player holds no stream.
    EXPECT_EQ(player()->channel(), 0u);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(OutputTest, ChosenFileIsPlayedByTheConvertedPlayerUntilASongLoadDisablesIt) {
    ASSERT_NE(player(), nullptr);
    const QString song = convertedSong();
    dialogs.files.push_back(song);
    press();

    EXPECT_EQ(dialogs.waits, (std::vector<int>{1000, 2000}));
    EXPECT_TRUE(player()->isEnabled());
    EXPECT_EQ(player()->url(), song);
    EXPECT_TRUE(player()->isPlaying());
    EXPECT_FALSE(window().control("CmdPlw")->isEnabled());
    // The song player is left alone: its own stream is not the converted one.
    EXPECT_NE(player()->channel(), songRecord().PlaybackHandle);

    // LOAD FILE disables the control, which stops it.
    const std::string loaded = (home() / "song.wav").string();
    ASSERT_TRUE(
        testsupport::writeWav(loaded, testsupport::tunedChord(440.0, testsupport::aMajorChord(), 2.0)));
    dialogs.files.push_back(QString::fromStdString(loaded));
    window().control<QAbstractButton>("CmdCarica")->click();
    // This must be fatal: if the load had not gone through, the checks below would say nothing
    // about what a load does to the player.
    ASSERT_EQ(songRecord().CurrentSongPath, loaded);
    EXPECT_FALSE(player()->isEnabled());
    EXPECT_FALSE(player()->isPlaying());
}

TEST_F(OutputTest, ConvertedPlayerTransportAndSeeking) {
    ui::ConvertedPlayer& p = *player();
    // Enabled by hand, because the CmdOut press that normally does it is skipped here.
    p.setEnabled(true);
    ASSERT_TRUE(p.setUrl(convertedSong()));
    auto* play = p.findChild<QAbstractButton*>(QStringLiteral("play"));
    auto* pause = p.findChild<QAbstractButton*>(QStringLiteral("pause"));
    auto* stop = p.findChild<QAbstractButton*>(QStringLiteral("stop"));
    ASSERT_TRUE(play && pause && stop);
    // Setting the URL already starts playback, so Play is off and Pause is on before any click.
    EXPECT_FALSE(play->isEnabled());
    EXPECT_TRUE(pause->isEnabled());

    pause->click();
    EXPECT_FALSE(p.isPlaying());
    EXPECT_TRUE(play->isEnabled());
    play->click();
    EXPECT_TRUE(p.isPlaying());

    // Dragging the position slider to the middle moves the song there.
    auto* slider = p.findChild<QAbstractSlider*>(QStringLiteral("position"));
    ASSERT_NE(slider, nullptr);
    engine::Engine& engine = window().context().engine;
    const std::int64_t length = engine.channelGetLength(p.channel());
    ASSERT_GT(length, 0);
    // Down, value, up imitates a drag by the user, with the slider held while its value changes.
    slider->setSliderDown(true);
    slider->setValue(500);
    slider->setSliderDown(false);
    const std::int64_t middle = engine.channelGetPosition(p.channel());
    // The song goes on playing between the seek and this reading, so the upper bound is looser
    // than the lower. For the three-second song the middle is 1.5 s and the accepted span runs
    // from 1.35 s to 1.8 s.
    EXPECT_GT(middle, length * 45 / 100);
    EXPECT_LT(middle, length * 60 / 100);

    stop->click();
    EXPECT_FALSE(p.isPlaying());
    // Unlike a pause, a stop also rewinds, while the time text keeps showing the song's length.
    EXPECT_EQ(engine.channelGetPosition(p.channel()), 0);
    EXPECT_TRUE(play->isEnabled());
    EXPECT_TRUE(p.timeText().startsWith(QStringLiteral("0:00 / 0:03"))) << p.timeText().toStdString();
}

TEST_F(OutputTest, AFileThatCannotBeOpenedIsReportedInThePlayerNotAsAMessage) {
    const std::string bad = (home() / "CONVERT" / "432 Hz-broken.mp3").string();
    // The name ends in .mp3 and would pass the dialog's filter, so it is the random content that
    // makes opening fail.
    testsupport::writeBytes(bad, testsupport::randomBytes(3000, 7));
    dialogs.files.push_back(QString::fromStdString(bad));
    press();
    // After the failure the player stays enabled but has no stream, and its time text carries the
    // report in place of a message box.
    EXPECT_TRUE(player()->isEnabled());
    EXPECT_FALSE(player()->isPlaying());
    EXPECT_EQ(player()->channel(), 0u);
    EXPECT_FALSE(player()->timeText().isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
} // namespace sonavel::uitest
