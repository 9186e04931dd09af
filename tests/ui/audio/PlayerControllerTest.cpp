/*
 * Takes the player through play, pause, stop, the end of a song and failed files, and compares the
 * song record, the engine's state and the enabled buttons after each step. Play opens the stream
 * and stores its handle in the record; Stop and the natural end free it and set the handle back to
 * 0. The natural end takes two steps: the stream raises SongEnded, and a later tick of tmrMidiTest
 * acts on it. Tests that need the moment between the two switch that timer off and call the tick
 * themselves.
 */
#include "ui/audio/PlayerController.h"
#include "ui/audio/PlayerFixture.h"
#include "ui/widgets/PictureBox.h"

#include <QAbstractSlider>
#include <QTimer>

#include <filesystem>
#include <sndfile.h>

namespace sonavel::uitest {
namespace {

class PlayerControllerTest : public PlayerFixture {
protected:
    // Asks about the handle now in the record. After Stop that handle is 0, so a test that follows
    // the old stream has to save its handle first.
    engine::ActiveState activity() { return shell().engine().channelIsActive(songRecord().PlaybackHandle); }
    bool timerOn(const char* name) { return window().timerRunning(name); }
};

TEST_F(PlayerControllerTest, PlayOpensTheSongShowsItsLengthAndStartsTheTimers) {
    load(sineSong("a.wav", 440, 3.4));
    auto* lyrics = window().control<ui::PictureBox>("Picture3");
    // A real image is put in first, so that the null image after Play shows it was cleared.
    lyrics->setImage(QImage(4, 4, QImage::Format_RGB32));
    ASSERT_TRUE(press("CmdPlw"));
    EXPECT_TRUE(lyrics->image().isNull());
    EXPECT_NE(songRecord().PlaybackHandle, 0u);
    EXPECT_EQ(activity(), engine::ActiveState::Playing);
    // The length is cut to whole seconds: 3.4 becomes 3, which gives the label 0:03 and the
    // slider's maximum of 3.
    EXPECT_EQ(songRecord().SongSeconds, 3);
    EXPECT_EQ(text("lblTime"), QStringLiteral("0:03"));
    EXPECT_EQ(window().control<QAbstractSlider>("Sldposition")->maximum(), 3);
    EXPECT_TRUE(songRecord().AudioBusy);
    for (const char* t : {"tmrMidiTest", "TimTps", "tmrPlaybackPosition", "tmrSpectrum"})
        EXPECT_TRUE(timerOn(t)) << t;
    EXPECT_TRUE(enabled("CmdPause"));
    EXPECT_TRUE(enabled("CmdStw"));
    EXPECT_FALSE(enabled("CmdPlw"));
    EXPECT_FALSE(enabled("CmdCarica"));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PlayerControllerTest, PlayPauseStopPlayPauseResumesBecausePausedWasStillSet) {
    load(sineSong("a.wav", 440, 5));
    ASSERT_TRUE(press("CmdPlw"));
    ASSERT_TRUE(press("CmdPause"));
    EXPECT_TRUE(songRecord().Paused);
    EXPECT_TRUE(songRecord().ReinitBeforeLoad);
    EXPECT_EQ(activity(), engine::ActiveState::Paused);
    ASSERT_TRUE(press("CmdStw"));
    EXPECT_EQ(songRecord().PlaybackHandle, 0u);
    // Stop frees the stream but leaves Paused set, and the next Play does not clear it either. The
    // first CmdPause after that therefore takes the resume branch on a stream that is already
    // playing, and it needs a second press to pause.
    EXPECT_TRUE(songRecord().Paused);
    ASSERT_TRUE(press("CmdPlw"));
    EXPECT_EQ(activity(), engine::ActiveState::Playing);
    ASSERT_TRUE(press("CmdPause")); // resumes: nothing audible changes
    EXPECT_FALSE(songRecord().Paused);
    EXPECT_EQ(activity(), engine::ActiveState::Playing);
    ASSERT_TRUE(press("CmdPause"));
    EXPECT_TRUE(songRecord().Paused);
    EXPECT_EQ(activity(), engine::ActiveState::Paused);
}

TEST_F(PlayerControllerTest, StopFreesTheStreamAndReturnsToStopped) {
    load(sineSong("a.wav", 440, 5));
    ASSERT_TRUE(press("CmdPlw"));
    // Saved before Stop, which sets the record's handle to 0. The engine reports a freed handle as
    // Stopped.
    const engine::Handle playing = songRecord().PlaybackHandle;
    ASSERT_TRUE(press("CmdStw"));
    EXPECT_EQ(shell().engine().channelIsActive(playing), engine::ActiveState::Stopped);
    EXPECT_FALSE(songRecord().AudioBusy);
    EXPECT_FALSE(songRecord().FreshLoad);
    EXPECT_TRUE(enabled("CmdPlw"));
    EXPECT_TRUE(enabled("CmdCarica"));
    EXPECT_FALSE(enabled("CmdStw"));
    EXPECT_FALSE(enabled("CmdPause"));
    EXPECT_FALSE(timerOn("tmrSpectrum"));
    EXPECT_EQ(window().control<QAbstractSlider>("Sldposition")->value(), 0);
}

TEST_F(PlayerControllerTest, ASongThatEndsResetsThePlayerButKeepsTargetsLocked) {
    load(sineSong("short.wav", 440, 2.0));
    ASSERT_TRUE(press("CmdPlw"));
    ASSERT_TRUE(waitUntil([&] { return enabled("CmdPlw"); }));
    EXPECT_FALSE(enabled("CmdStw"));
    // The natural end differs from Stop in two ways: CmdPause stays enabled and AudioBusy stays
    // true.
    EXPECT_TRUE(enabled("CmdPause"));
    EXPECT_TRUE(enabled("CmdCarica"));
    EXPECT_FALSE(songRecord().SongEnded);
    EXPECT_TRUE(songRecord().AudioBusy);
    EXPECT_FALSE(timerOn("tmrSpectrum"));
    // The stream played once and was freed: it never repeats.
    EXPECT_EQ(songRecord().PlaybackHandle, 0u);
    // The button still takes the click, but the pitch offset does not change.
    ASSERT_TRUE(press("CmdSolf(2)"));
    EXPECT_EQ(tuningChoice().SelectedPitchOffset, 0.0);
}

TEST_F(PlayerControllerTest, EndSyncOnlyFlagsTheEndAndTheNextTickActsOnIt) {
    load(sineSong("short.wav", 440, 2.0));
    ASSERT_TRUE(press("CmdPlw"));
    // With the timer off no tick can consume the flag, so the state between the end of the stream
    // and the reaction to it can be checked.
    window().setTimerRunning("tmrMidiTest", false);
    ASSERT_TRUE(waitUntil([&] { return songRecord().SongEnded.load(); }));
    EXPECT_FALSE(enabled("CmdPlw")); // nothing changes before the tick
    window().controller<ui::PlayerController>()->endOfSongTick();
    EXPECT_TRUE(enabled("CmdPlw"));
    EXPECT_FALSE(enabled("CmdStw"));
    EXPECT_FALSE(songRecord().SongEnded);
}

TEST_F(PlayerControllerTest, AnEndLeftOverFromTheLastStreamDoesNotEndTheNextOne) {
    load(sineSong("a.wav", 440, 5));
    songRecord().SongEnded = true; // flagged by a stream that is gone, not yet seen by a tick
    ASSERT_TRUE(press("CmdPlw"));
    // Play must have cleared the old flag, or this tick would take the new stream for a finished
    // one and reset the player.
    window().controller<ui::PlayerController>()->endOfSongTick();
    EXPECT_EQ(activity(), engine::ActiveState::Playing);
    EXPECT_TRUE(enabled("CmdStw"));
}

TEST_F(PlayerControllerTest, KeySStopsAudioSongsWhateverTheirEnding) {
    for (const char* name : {"a.mp3", "b.wav", "c.txt", "d.WAV"}) {
        SCOPED_TRACE(name);
        // Content is WAV; the decoder goes by content, the key by the name's ending.
        const std::string song = sineSong(name, 440, 5);
        load(song);
        ASSERT_TRUE(press("CmdPlw"));
        // The key has the same outcome as CmdStw: the stream is freed, and Play and loading are
        // available again.
        pressKey(Qt::Key_S);
        EXPECT_EQ(songRecord().PlaybackHandle, 0u);
        EXPECT_TRUE(enabled("CmdPlw"));
        EXPECT_FALSE(enabled("CmdStw"));
        EXPECT_TRUE(enabled("CmdCarica"));
    }
}

TEST_F(PlayerControllerTest, KeySRoutesMidiEndingsToTheMidiStopAndIgnoresNoSong) {
    int midiStops = 0;
    window().controller<ui::PlayerController>()->hooks().midiStop = [&] { ++midiStops; };
    pressKey(Qt::Key_S); // no song: nothing
    EXPECT_EQ(midiStops, 0);
    for (const char* path : {"/x/a.mid", "/x/b.KAR"}) {
        // The path is set directly and no file stands behind it, since the key looks at the ending
        // alone. The upper-case KAR shows that case does not matter.
        songRecord().CurrentSongPath = path;
        pressKey(Qt::Key_S);
    }
    EXPECT_EQ(midiStops, 2);
    songRecord().CurrentSongPath = "/x/c.ogg"; // neither list: nothing happens
    pressKey(Qt::Key_A);
    pressKey(Qt::Key_S);
    EXPECT_EQ(midiStops, 2);
}

TEST_F(PlayerControllerTest, PlayWhileAMidiSongPlaysAsksForStop) {
    load(sineSong("a.wav", 440, 1));
    // The flag alone makes Play refuse; no MIDI stream exists here. The handle checked at the end
    // must still be 0, which shows that nothing was opened behind the message.
    songRecord().MidiPlaying = true;
    ASSERT_TRUE(press("CmdPlw"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("PREMI STOP"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Sonavel"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::MessageIcon::Question);
    EXPECT_EQ(songRecord().PlaybackHandle, 0u);
}

// Bad files: the message, nothing plays, Stop brings the player back and a good song plays.
TEST_F(PlayerControllerTest, UnreadableFilesSayFileNonValidoAndThePlayerStaysUsable) {
    const std::string good = sineSong("good.wav", 440, 4);
    const std::string vanished = sineSong("gone.wav", 440, 1);
    const std::string empty = songs.file("empty.mp3");
    testsupport::writeBytes(empty, {});
    const std::string noise = songs.file("noise.mp3");
    testsupport::writeBytes(noise, testsupport::randomBytes(5000, 7));
    const std::string truncated = songs.file("cut.wav");
    testsupport::truncateCopy(good, truncated, 30);

    for (const std::string& bad : {vanished, empty, noise, truncated}) {
        SCOPED_TRACE(bad);
        // Cleared for each file, so that the count of one below belongs to this file's Play.
        dialogs.messages.clear();
        load(bad);
        // This file has to exist while it is loaded and be gone by the time Play opens it.
        if (bad == vanished)
            std::filesystem::remove(bad);
        ASSERT_TRUE(press("CmdPlw"));
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("File non Valido, PREMI STOP"));
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Sonavel"));
        EXPECT_EQ(dialogs.messages[0].icon, ui::MessageIcon::None);
        EXPECT_EQ(dialogs.messages[0].buttons, ui::MessageButtons::Ok);
        EXPECT_EQ(songRecord().PlaybackHandle, 0u);
        EXPECT_EQ(text("lblTime"), QStringLiteral("0:00"));
        EXPECT_FALSE(songRecord().AudioBusy);
        // A failed Play leaves Stop enabled, and Stop is what makes loading possible for the next
        // file in the list.
        ASSERT_TRUE(press("CmdStw"));
        EXPECT_TRUE(enabled("CmdCarica"));
    }
    // A good song after four failures shows that none of them left the player or the engine stuck.
    load(good);
    ASSERT_TRUE(press("CmdPlw"));
    EXPECT_EQ(activity(), engine::ActiveState::Playing);
}

// One WAV to generate. The format joins libsndfile's container and sample type flags, and the rate
// is in frames per second.
struct OddWav {
    const char* name;
    int format;
    int rate;
    int channels;
};

TEST_F(PlayerControllerTest, OddWavFormatsPlayAndStop) {
    const OddWav cases[] = {{"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 44100, 2},
                            {"hi.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000, 2},
                            {"mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1},
                            {"six.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 6}};
    for (const OddWav& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = songs.file(c.name);
        SF_INFO info{};
        // For writing, sf_open takes the rate, the channel count and the format from this record,
        // so they are filled in before the call.
        info.samplerate = c.rate;
        info.channels = c.channels;
        info.format = c.format;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        // One second of interleaved samples: 96000 frames of 2 channels need 192000 floats.
        // sf_writef_float below counts frames rather than floats, so it gets the rate alone.
        std::vector<float> block(static_cast<std::size_t>(c.rate) * static_cast<std::size_t>(c.channels),
                                 0.25f);
        sf_writef_float(f, block.data(), c.rate);
        // Closing completes the file, which has to happen before the player opens it.
        sf_close(f);

        dialogs.messages.clear();
        load(path);
        ASSERT_TRUE(press("CmdPlw"));
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(songRecord().SongSeconds, 1);
        runFor(150); // the waveform and position timers tick over the odd stream
        ASSERT_TRUE(press("CmdStw"));
        EXPECT_TRUE(enabled("CmdCarica"));
    }
}

TEST_F(PlayerControllerTest, Reference432PlaysUnchangedAfterItsMessage) {
    tuningChoice().ReferenceTuningText = "432";
    load(sineSong("a.wav", 440, 3));
    // Set after the load, because loading resets the offset to 0 and the check at the end would
    // then prove nothing about Play.
    tuningChoice().SelectedPitchOffset = -0.32;
    ASSERT_TRUE(press("CmdPlw"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Frequenza 432"));
    EXPECT_TRUE(dialogs.messages[0].title.isEmpty());
    EXPECT_EQ(dialogs.messages[0].icon, ui::MessageIcon::Question);
    EXPECT_EQ(tuningChoice().SelectedPitchOffset, 0.0);
}

} // namespace
} // namespace sonavel::uitest
