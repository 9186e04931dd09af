/*
 * Loads songs through the CmdCarica button and a scripted dialog, then checks what a load leaves
 * behind: the request given to the dialog, the enabled buttons, the song record and the panel's
 * values. A loaded audio song keeps CmdCarica disabled until CmdStw is pressed, so tests that load
 * again stop first. For MIDI songs and archives the tests replace the player controller's hooks
 * with lambdas, which record the call or stand for its outcome.
 */
#include "ui/audio/LoadController.h"
#include "ui/audio/PlayerController.h"
#include "ui/audio/PlayerFixture.h"
#include "ui/widgets/SonaButton.h"

#include <QAction>
#include <QDir>
#include <QSlider>

namespace sonavel::uitest {
namespace {

class LoadControllerTest : public PlayerFixture {};

TEST_F(LoadControllerTest, DialogListsMp3AndWavInAnyCaseAndOpensAtHomeThenTheLastFolder) {
    const std::string song = sineSong("a.wav", 440, 0.5);
    load(song);
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const ui::FileRequest& first = dialogs.fileRequests[0];
    EXPECT_EQ(first.title, QStringLiteral("Load File"));
    EXPECT_EQ(first.filterLabel, QStringLiteral("File Audio (mp3/wav/)"));
    EXPECT_EQ(first.initialFolder, QDir::homePath());
    for (const char* name : {"x.mp3", "x.MP3", "x.wav", "x.WAV"})
        EXPECT_TRUE(ui::matchesFilter(first, QString::fromLatin1(name))) << name;
    // The bare name "mp3" must be refused: the letters count as an ending, not as a name.
    for (const char* name : {"x.mid", "x.txt", "mp3"})
        EXPECT_FALSE(ui::matchesFilter(first, QString::fromLatin1(name))) << name;

    // Stop makes CmdCarica available again; the second load would fail its own assertion without
    // it.
    press("CmdStw");
    load(song);
    EXPECT_EQ(dialogs.fileRequests.back().initialFolder, QString::fromStdString(songs.path().string()));
}

TEST_F(LoadControllerTest, AudioLoadArmsThePlayerWithoutStartingIt) {
    const std::string song = sineSong("My Song.wav", 440, 0.5);
    load(song);
    EXPECT_TRUE(enabled("CmdPlw"));
    EXPECT_TRUE(enabled("CmdStw"));
    EXPECT_FALSE(enabled("CmdCarica"));
    EXPECT_FALSE(window().menuAction("MnuOpenSong")->isEnabled());
    // Loading opens no stream. The handle stays 0 until Play.
    EXPECT_EQ(songRecord().PlaybackHandle, 0u);
    EXPECT_EQ(songRecord().SongTitle, "My Song");
    EXPECT_EQ(text("LabelSongLength"), QString::fromStdString(song));
    EXPECT_TRUE(songRecord().FreshLoad);
}

TEST_F(LoadControllerTest, CancelAfterALoadedSongLeavesNoSongAndOnlyLoadEnabled) {
    load(sineSong("a.wav", 440, 0.5));
    ASSERT_TRUE(press("CmdStw"));
    // An empty optional is the scripted answer for a cancelled dialog.
    dialogs.files.push_back(std::nullopt);
    ASSERT_TRUE(press("CmdCarica"));
    // Cancelling also drops the song loaded before, so there is nothing left to play and the play
    // buttons go off with it.
    EXPECT_TRUE(songRecord().CurrentSongPath.empty());
    for (const char* name : {"CmdPlw", "CmdStw", "Cmd_play", "BtnMix"})
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_TRUE(enabled("CmdCarica"));
    EXPECT_TRUE(window().menuAction("MnuOpenSong")->isEnabled());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LoadControllerTest, LoadResetsTargetAndPanelControls) {
    // These values are moved away from what a load sets, so that the checks below can tell a reset
    // from an untouched control.
    tuningChoice().SelectedPitchOffset = -0.32;
    tuningChoice().DefaultToneFlag = true;
    conversionState().ConvertCancelRequested = true;
    window().control<QSlider>("SldTempo")->setValue(3);
    window().control<QSlider>("SldMp3(1)")->setValue(7);
    window().control<ui::SonaButton>("CmdSolf(4)")->setBackColour(QColor(0, 192, 192));
    window().control<QLabel>("LblFreq")->setText(QStringLiteral("432 Hertz"));
    load(sineSong("a.wav", 440, 0.5));
    EXPECT_EQ(tuningChoice().SelectedPitchOffset, 0.0);
    EXPECT_FALSE(tuningChoice().DefaultToneFlag);
    EXPECT_FALSE(conversionState().ConvertCancelRequested);
    // The two tempo sliders rest at different values: SldTempo at 10, which LblTempo shows as 0%,
    // and SldMp3(1) at 0.
    EXPECT_EQ(window().control<QSlider>("SldTempo")->value(), 10);
    EXPECT_EQ(window().control<QSlider>("SldMp3(1)")->value(), 0);
    EXPECT_EQ(window().control<ui::SonaButton>("CmdSolf(4)")->backColour(), QColor(192, 255, 255));
    EXPECT_TRUE(text("LblFreq").isEmpty());
    EXPECT_EQ(text("LblTempo"), QStringLiteral("0%"));
    EXPECT_EQ(text("LblTone"), QStringLiteral("0"));
    EXPECT_FALSE(window().control("WindowsMediaPlayer1")->isEnabled());
}

TEST_F(LoadControllerTest, OtherEndingsTakeTheAudioPathAndMidiUsesItsHooks) {
    // The file holds WAV data under a .txt name and is still armed for playing.
    load(sineSong("song.txt", 440, 0.5));
    EXPECT_TRUE(enabled("CmdPlw"));

    auto& hooks = window().controller<ui::PlayerController>()->hooks();
    std::string karaokeOf;
    hooks.GetKaraoke = [&](const std::string& path) { karaokeOf = path; };
    // Handle 0 reports that no stream could be created, which leads to the error message checked
    // below.
    hooks.createMidiStream = [](const std::string&) { return engine::Handle{0}; };
    ASSERT_TRUE(press("CmdStw"));
    const std::string midi = songs.file("tune.mid");
    testsupport::writeBytes(midi, {'M', 'T', 'h', 'd'});
    load(midi);
    EXPECT_EQ(karaokeOf, midi);
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.messages.back().text.startsWith(QStringLiteral("Can't play the file")));
    EXPECT_EQ(dialogs.messages.back().title, QStringLiteral("Error"));
    EXPECT_TRUE(enabled("CmdCarica")) << "another song can be chosen at once";
    EXPECT_FALSE(enabled("Cmd_play"));
}

TEST_F(LoadControllerTest, LoadAfterAPauseFreesThePausedSongAndKeepsTheOutputOpen) {
    const std::string song = sineSong("a.wav", 440, 5);
    load(song);
    ASSERT_TRUE(press("CmdPlw"));
    ASSERT_TRUE(press("CmdPause"));
    // Kept here because the record's handle is replaced later, while the engine must still be
    // asked about this stream.
    const engine::Handle paused = songRecord().PlaybackHandle;
    ASSERT_TRUE(press("CmdStw")); // loading is possible again once stopped
    load(song);
    // Pause sets this flag. It must be clear after the load, with the engine still initialised, so
    // that the next Play can open a stream on the same output.
    EXPECT_FALSE(songRecord().ReinitBeforeLoad);
    EXPECT_EQ(shell().engine().channelIsActive(paused), engine::ActiveState::Stopped);
    EXPECT_TRUE(shell().engine().isInitialised());
    EXPECT_EQ(quitCalls(), 0);
    ASSERT_TRUE(press("CmdPlw"));
    EXPECT_EQ(shell().engine().channelIsActive(songRecord().PlaybackHandle), engine::ActiveState::Playing);
}

TEST_F(LoadControllerTest, AFreshlyPreparedArchiveWaitsWithPlayDisabled) {
    auto& hooks = window().controller<ui::PlayerController>()->hooks();
    int archives = 0;
    hooks.playArchive = [&] {
        ++archives;
        // Marks the current song as the prepared one, as a finished preparation would. Together
        // with a fresh load this keeps Play disabled.
        songRecord().PreparedSongPath = songRecord().CurrentSongPath;
    };
    const std::string archive = songs.file("song.kzb");
    testsupport::writeBytes(archive, {'P', 'K'});
    load(archive);
    EXPECT_EQ(archives, 1);
    EXPECT_TRUE(songRecord().FreshLoad);
    EXPECT_FALSE(enabled("CmdPlw"));
}

} // namespace
} // namespace sonavel::uitest
