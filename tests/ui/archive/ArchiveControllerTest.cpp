// The multitrack archive in the window: the load and play calls of PlayAudio's archive branch,
// the information labels, the track volumes and audible boxes, the lyrics, SAVE MODIFY and the
// mixdown to a WAV file.
#include "ui/archive/ArchiveController.h"
#include "core/archive/ArchiveTrackSet.h"
#include "support/ArchiveFixtures.h"
#include "ui/audio/PlayerFixture.h"
#include "ui/midi/LyricsController.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QLabel>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace sonavel::uitest {
namespace {
namespace fs = std::filesystem;

// Drives the archive through the window's own controls; t is the track number, counted from 0, in
// the names of its slider and box.
class ArchiveControllerTest : public PlayerFixture {
protected:
    QAbstractSlider& slider(int t) {
        return *window().control<QAbstractSlider>("Slider2(" + std::to_string(t) + ")");
    }
    QCheckBox& box(int t) { return *window().control<QCheckBox>("Check1(" + std::to_string(t) + ")"); }
    float volume(int t) {
        // -1 is no valid volume, so it shows when the engine leaves v unset.
        float v = -1.0f;
        shell().engine().channelGetAttribute(songRecord().TrackHandles[static_cast<std::size_t>(t)],
                                             engine::Attribute::Volume, v);
        return v;
    }
    // isHidden() reads the control's own flag, so the answer does not depend on whether its
    // parents are on screen.
    bool shown(const char* name) { return !window().control(name)->isHidden(); }
    // The iterator throws when TMPK is missing, so an empty list means an empty folder and not an
    // absent one.
    std::vector<std::string> tmpkFiles() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(home() / "TMPK"))
            names.push_back(e.path().filename().string());
        return names;
    }
    // Loads and plays the fixture archive "song.KZB".
    void loadAndPlay(double seconds = 2.0) {
        // A failing ASSERT in this helper returns from the helper, not from the test that called
        // it.
        archive = testsupport::writeSongArchive(songs.path().string(), "song", seconds);
        ASSERT_FALSE(archive.empty());
        load(archive);
        ASSERT_TRUE(press("CmdPlw"));
    }

    std::string archive;
};

TEST_F(ArchiveControllerTest, LoadPreparesTheTracksAndPlayStartsThemWithTheInformationLabels) {
    archive = testsupport::writeSongArchive(songs.path().string(), "song");
    load(archive);
    EXPECT_FALSE(songRecord().FreshLoad);
    EXPECT_EQ(songRecord().PreparedSongPath, archive);
    EXPECT_TRUE(enabled("CmdPlw"));
    EXPECT_TRUE(shown("LblKZB"));
    EXPECT_FALSE(shown("LblMp3"));
    EXPECT_EQ(songRecord().TrackCount, 3);
    // The slider scale is upside down: higher values are quieter and 127 is silent, so 27 is a
    // fairly loud start.
    EXPECT_EQ(slider(0).value(), 27);
    EXPECT_EQ(slider(2).value(), 127) << "the lyric track of a three-track song starts silent";
    for (int t = 0; t < 3; ++t)
        EXPECT_TRUE(box(t).isChecked()) << t;
    EXPECT_EQ(text("lblTime"), QStringLiteral("0:02"));
    EXPECT_TRUE(songRecord().HasSyncedLyrics) << "the SYLT frame of ZZZZ.MP3";
    EXPECT_TRUE(window().timerRunning("tmrSYLTmp3"));
    EXPECT_FALSE(shown("KZBTitle")) << "the labels wait for Play";

    ASSERT_TRUE(press("CmdPlw"));
    EXPECT_EQ(shell().engine().channelIsActive(songRecord().PlaybackHandle), engine::ActiveState::Playing);
    EXPECT_EQ(text("LabelSongLength"), QStringLiteral("song"));
    // Each caption is its blanks and the field; a comma splits the performer's line.
    const std::vector<std::pair<const char*, QString>> labels{{"KZBTitle", QString(9, ' ') + "Titolo"},
                                                              {"KZBArtista", QString(18, ' ') + "Rossi"},
                                                              {"KZBEditore", QString(13, ' ') + "Mario"},
                                                              {"KZBDisco", QString(15, ' ') + "Edizioni"},
                                                              {"KZBTono", QString(11, ' ') + "Do maggiore"}};
    for (const auto& [name, caption] : labels) {
        EXPECT_TRUE(shown(name)) << name;
        EXPECT_EQ(text(name), caption) << name;
    }
    EXPECT_TRUE(enabled("CmdStw"));
    EXPECT_TRUE(enabled("CmdPause"));
    EXPECT_TRUE(enabled("CmdMidi"));
    EXPECT_TRUE(dialogs.messages.empty());
}

// An output that is busy for a moment when the archive reopens it is waited for; only one
// that stays away is handed on to the end of the program.
TEST_F(ArchiveControllerTest, AnOutputBusyForAMomentIsWaitedForAndOneThatStaysAwayIsReported) {
    auto* controller = window().controller<ui::ArchiveController>();
    ASSERT_NE(controller, nullptr);
    int attempts = 0;
    // The && skips init() on attempts 1 and 2, which therefore fail without touching the engine;
    // attempt 3 opens the output and the waiting ends.
    controller->setOutputOpener([&] { return ++attempts >= 3 && shell().engine().init(-1, 44100, 0); });
    int reported = 0;
    // Stands in for the end of the program (the window's own link would end it).
    QObject::disconnect(controller, &ui::ArchiveController::outputReopenRequested, nullptr, nullptr);
    QObject::connect(controller, &ui::ArchiveController::outputReopenRequested, [&] {
        ++reported;
        // Reopens the output through the engine itself, so the fixture is left with a working one
        // after the failing opener.
        shell().engine().init(-1, 44100, 0);
    });

    archive = testsupport::writeSongArchive(songs.path().string(), "song");
    load(archive);
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(reported, 0);
    ASSERT_TRUE(press("CmdPlw"));
    EXPECT_EQ(shell().engine().channelIsActive(songRecord().PlaybackHandle), engine::ActiveState::Playing);
    ASSERT_TRUE(press("CmdStw"));

    // The count starts over for an opener that always fails: the controller must stop after
    // kReopenAttempts and report once, rather than wait for ever.
    attempts = 0;
    controller->setOutputOpener([&] {
        ++attempts;
        return false;
    });
    load(archive);
    EXPECT_EQ(attempts, ui::ArchiveController::kReopenAttempts);
    EXPECT_EQ(reported, 1);
}

TEST_F(ArchiveControllerTest, TrackSlidersSetTheirVolumesAndTheBoxesMuteAndRestore) {
    loadAndPlay();
    EXPECT_FLOAT_EQ(volume(0), 100.0f / 127.0f) << "Play applies the sliders";
    EXPECT_FLOAT_EQ(volume(2), 0.0f);
    struct Case {
        int value;
        float gain;
    };
    // The gain is (127 - value) / 127: 1 gives 126/127, 64 gives 63/127 and 127 gives 0.
    for (const Case c : {Case{1, 126.0f / 127.0f}, Case{64, 63.0f / 127.0f}, Case{127, 0.0f}}) {
        slider(1).setValue(c.value);
        EXPECT_FLOAT_EQ(volume(1), c.gain) << c.value;
    }
    box(0).setChecked(false);
    // Unticking moves the slider to the silent end and locks it; the old value 27 is kept for the
    // tick that follows.
    EXPECT_EQ(slider(0).value(), 127);
    EXPECT_FALSE(slider(0).isEnabled());
    EXPECT_FLOAT_EQ(volume(0), 0.0f);
    box(0).setChecked(true);
    EXPECT_EQ(slider(0).value(), 27) << "the saved volume comes back";
    EXPECT_TRUE(slider(0).isEnabled());
    EXPECT_FLOAT_EQ(volume(0), 1.0f) << "ticked: full volume until the slider moves";
}

TEST_F(ArchiveControllerTest, TheLyricsFileIsShownAndTheTimeComesFromTrackZero) {
    loadAndPlay();
    auto* lyrics = window().controller<ui::LyricsController>();
    ASSERT_NE(lyrics, nullptr);
    EXPECT_TRUE(lyrics->tables().HasLyrics);
    ASSERT_TRUE(waitUntil([&] { return text("lblS") == QStringLiteral("01"); }));
    EXPECT_EQ(text("lblM"), QStringLiteral("00"));
}

TEST_F(ArchiveControllerTest, ReleasingTheBarMovesEveryTrackAndTheLengthFollowsTheTempo) {
    loadAndPlay(20.0);
    // Set before the drag: a tempo of 10 means 10 % faster, a rate of 1.1, so 20 s / 1.1 = 18.18 s
    // is shown as 00:18.
    window().control<QAbstractSlider>("Hstempo")->setValue(10);
    auto& bar = *window().control<QAbstractSlider>("Sldposition");
    EXPECT_EQ(bar.maximum(), 20);
    // setValue() alone emits neither signal, so a drag is imitated by hand: press, move to second
    // 12, release.
    emit bar.sliderPressed();
    bar.setValue(12);
    emit bar.sliderReleased();
    engine::Engine& e = shell().engine();
    for (int t = 0; t < 2; ++t) {
        const engine::Handle track = songRecord().TrackHandles[static_cast<std::size_t>(t)];
        // Bytes are turned into seconds per track; 0.3 s of slack covers the playback that runs on
        // meanwhile.
        EXPECT_NEAR(e.channelBytes2Seconds(track, e.channelGetPosition(track)), 12.0, 0.3) << t;
    }
    EXPECT_EQ(text("lblTime"), QStringLiteral("00:18")) << "20 s at a rate of 1.1 (UpdatePosMTK)";
}

TEST_F(ArchiveControllerTest, StopOffersTheMixdownWhichSavesAWavAndEmptiesTheArchiveFolder) {
    loadAndPlay(1.0);
    // Tracks 0 and 2 are silent, so what is heard in the mix is track 1 at a gain of 126/127.
    slider(0).setValue(127);
    slider(1).setValue(1);
    ASSERT_TRUE(press("CmdStw"));
    EXPECT_TRUE(enabled("BtnMix"));
    EXPECT_FALSE(tmpkFiles().empty());
    const std::string saved = songs.file("mix.wav");
    // The file answer is queued before the press, because BtnMix asks for the name while the press
    // is handled.
    dialogs.files.push_back(QString::fromStdString(saved));
    ASSERT_TRUE(press("BtnMix"));
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.front().text, QStringLiteral("Fatto!"));
    ASSERT_FALSE(dialogs.fileRequests.empty());
    EXPECT_EQ(dialogs.fileRequests.back().title, QStringLiteral("Save WAVE File As"));
    std::ifstream in(saved, std::ios::binary);
    const std::vector<unsigned char> wav{std::istreambuf_iterator<char>(in), {}};
    // 44 header bytes and 4 x 44000 = 176000 bytes of samples: just under one second at 44100
    // frames of 4 bytes.
    ASSERT_GT(wav.size(), 44u + 4 * 44000u);
    // WAV sizes are little-endian. The top byte is cast to unsigned before the shift by 24, which
    // could overflow a signed int from 128 up.
    const auto le32 = [&](std::size_t at) {
        return wav[at] | (wav[at + 1] << 8) | (wav[at + 2] << 16) |
               (static_cast<std::uint32_t>(wav[at + 3]) << 24);
    };
    // In a 44-byte WAV header, offset 40 holds the size of the sample data and offset 4 the file
    // size less the first 8 bytes.
    EXPECT_EQ(le32(40), wav.size() - 44);
    EXPECT_EQ(le32(4), wav.size() - 8);
    EXPECT_TRUE(tmpkFiles().empty()) << "the archive must be loaded again";
    EXPECT_TRUE(shell().engine().isInitialised());
    EXPECT_EQ(quitCalls(), 0);
}

TEST_F(ArchiveControllerTest, SaveModifyWritesTheMultitrackLayout) {
    loadAndPlay();
    slider(1).setValue(40);
    ASSERT_TRUE(press("CmdMidi"));
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("Done!"));
    std::ifstream in(home() / "SONGCUSTOM" / "song.KZB.txt", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 20u + 7u);
    // The slider of track t is at index 14 + 2t: 27, 40 and 127 for tracks 0, 1 and 2. getline()
    // takes off the line feed, so the carriage return left over shows the CRLF ending.
    EXPECT_EQ(lines[14], " 27 \r");
    EXPECT_EQ(lines[15], " 1 \r");
    EXPECT_EQ(lines[16], " 40 \r");
    EXPECT_EQ(lines[18], " 127 \r");
}

TEST_F(ArchiveControllerTest, ABrokenArchiveSaysSoAtLoadAndPlaysNothing) {
    archive = songs.file("broken.KZB");
    testsupport::writeBytes(archive, testsupport::randomBytes(200, 3));
    load(archive);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("The archive cannot be played")));
    // Nothing of the broken file is left behind: no tracks, no files in TMPK.
    EXPECT_EQ(songRecord().TrackCount, 0);
    EXPECT_TRUE(tmpkFiles().empty());
    ASSERT_TRUE(press("CmdPlw"));
    EXPECT_EQ(dialogs.messages.size(), 1u) << "said once";
    EXPECT_EQ(quitCalls(), 0);
}

} // namespace
} // namespace sonavel::uitest
