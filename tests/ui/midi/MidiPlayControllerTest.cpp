// The MIDI player on a real window whose engine renders offline: time advances only when the
// test renders, so the syncs fire on the test's thread at exact song positions, and the
// window's clocks are run by hand (a tmrMidiTest tick, a Timer1 tick).
#include "ui/midi/MidiPlayController.h"

#include "core/effects/SongSettings.h"
#include "support/MidiFixtures.h"
#include "ui/audio/PlayerFixture.h"
#include "ui/effects/EffectsController.h"
#include "ui/midi/LyricsController.h"
#include "ui/midi/LyricsRenderer.h"
#include "ui/widgets/PictureBox.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <cmath>
#include <filesystem>
#include <vector>

namespace sonavel::uitest {
namespace {

using engine::MidiEventType;

// Drives the real window and reads results back from three places: the engine's channel events,
// the controls, and the shared startup, tuning and song records. Nothing happens between
// statements, so a test has to render first and then run the timer tick that reacts to what was
// heard.
class MidiPlayControllerTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        engine::Engine& e = engine();
        // The engine is released first so that init can open it again, this time with the offline
        // device flag.
        e.free();
        ASSERT_TRUE(e.init(0, 44100, engine::flags::kDeviceOffline));
        const std::string font = songs.file("sine.sf2");
        testsupport::writeSineSoundFont(font);
        startupValues().SoundFontHandle = e.midiFontInit(font);
        ASSERT_NE(startupValues().SoundFontHandle, 0u);
        // Handle 0 stands in the place of a song's stream, since none is loaded yet; the font is
        // set before any test loads one.
        e.midiStreamSetFont(0, startupValues().SoundFontHandle);
    }

    engine::Engine& engine() { return shell().engine(); }
    ui::MidiPlayController& midi() { return *window().controller<ui::MidiPlayController>(); }
    ui::LyricsController& lyrics() { return *window().controller<ui::LyricsController>(); }
    ui::EffectsController& effects() { return *window().controller<ui::EffectsController>(); }
    ui::PictureBox& picture3() { return *window().control<ui::PictureBox>("Picture3"); }
    QAbstractSlider& slider(const char* name) { return *window().control<QAbstractSlider>(name); }
    // Read anew at each call and not to be cached across a Stop: Stop leaves the handle at 0 and
    // the next Play stores a new one.
    engine::Handle stream() { return songRecord().PlaybackHandle; }
    std::int64_t event(int channel, MidiEventType type) {
        return engine().midiStreamGetEvent(stream(), channel, type);
    }
    std::int64_t tick() { return engine().channelGetPosition(stream(), engine::PosMode::MidiTick); }

    std::string save(const std::string& name, const testsupport::SmfWriter& song) {
        const std::string path = songs.file(name);
        song.save(path);
        return path;
    }
    // Plays `seconds` of output; the syncs that fall due run here.
    void render(double seconds) {
        // Room for 1024 stereo frames. For 0.5 s the loop asks for 22050 frames, 21 full blocks
        // and a last one of 546. A failed ASSERT here leaves only this helper, so the calling test
        // carries on with its next statement.
        std::vector<float> block(2 * 1024);
        for (auto frames = static_cast<long>(seconds * 44100); frames > 0; frames -= 1024)
            ASSERT_TRUE(engine().render(block.data(), static_cast<std::size_t>(std::min(frames, 1024L))));
    }
    // One call is one tick. The tests call it after render because what the syncs record reaches
    // the labels and buttons only here.
    void tmrMidiTest() { monitor().runDuty(app::PlaybackMonitor::Duty::Position); }
    // Runs Timer1 until it has nothing more to draw (it draws one syllable per tick).
    void timer1() {
        // A fixed count instead of a test for completion: 50 ticks cover 50 waiting syllables, far
        // more than the longest stretch rendered between two calls, 2 s at a syllable each half
        // second.
        for (int i = 0; i < 50; ++i)
            lyrics().timer1Tick();
    }
    // The sung part of the row being sung in the display drawn last.
    std::string sung() {
        // Needs a frame to have been drawn, so a test asserts lastFrame() before its first call.
        const core::LyricsFrame& f = *lyrics().lastFrame();
        return f.rows[static_cast<std::size_t>(f.currentRow)].sung;
    }
    // Highlight pixels of the display drawn last, painted at a size that holds all four rows
    // (Picture3 itself is 81 x 33 pixels, above the first row).
    int highlightedPixels() {
        // RGB32 stores full alpha in each pixel, as qRgb does, so the plain comparison below
        // holds. Only pure red counts; a pixel blended with the background at a glyph's edge would
        // not.
        const QImage image = ui::LyricsRenderer()
                                 .TypeItX5Pic(*lyrics().lastFrame(), QSize(600, 200), ui::LyricsInks{})
                                 .convertToFormat(QImage::Format_RGB32);
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                red += image.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
        return red;
    }
};

TEST_F(MidiPlayControllerTest, EveryStartTunesTo432MutesTheMelodyAndHalvesTheFontVolume) {
    load(save("song.kar", testsupport::lyricSong(1)));
    EXPECT_EQ(app::Transport::Loaded, shell().model().session.transport());
    // CmdPlw and CmdStw are the buttons for audio songs; a MIDI song uses Cmd_play and Cmd_Stop in
    // their place.
    EXPECT_TRUE(window().control("CmdPlw")->isHidden());
    // The first round plays the stream made by the load, the second the one Play makes itself
    // after a Stop. The start steps must come out the same for both.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Whatever was chosen before: the 528 Hz reference and another font volume.
        tuningChoice().MidiFineTune = 9472;
        for (int channel = 0; channel < 16; ++channel)
            engine().midiStreamEvent(stream(), channel, MidiEventType::FineTune, 9472);
        slider("Sldvol").setValue(2);
        ASSERT_TRUE(press("Cmd_play"));

        // Channel 9, the drums, is left out of the retuning. In round 0 it keeps the 9472 sent
        // above. In round 1 the handle was 0 when those events were sent, so the new stream still
        // has 8192, the centre. The others get 5632, which is (5632 - 8192) / 8192 * 100 = -31.25
        // cents.
        for (int channel = 0; channel < 16; ++channel)
            EXPECT_EQ(event(channel, MidiEventType::FineTune),
                      channel == 9 ? (round == 0 ? 9472 : 8192) : 5632)
                << "channel " << channel;
        // The start overwrites the stored choice too, not just the channels.
        EXPECT_EQ(tuningChoice().MidiFineTune, 5632);
        // Channel 3 carries the melody in these songs.
        EXPECT_EQ(event(3, MidiEventType::Volume), 0);
        EXPECT_EQ(effects().melodyVolume(), 0);
        EXPECT_TRUE(window().control("CmdOff")->isHidden());
        EXPECT_TRUE(enabled("CmdOn"));
        // The engine's volume is a fraction and TextR shows it in tenths, so 0.5 reads as 5.
        EXPECT_FLOAT_EQ(engine().midiFontGetVolume(startupValues().SoundFontHandle), 0.5f);
        EXPECT_EQ(window().control<QLineEdit>("TextR")->text(), "5");

        EXPECT_EQ(shell().model().session.transport(), app::Transport::Playing);
        EXPECT_TRUE(songRecord().MidiPlaying);
        EXPECT_TRUE(songRecord().AudioBusy);
        EXPECT_TRUE(enabled("Cmd_Stop"));
        EXPECT_FALSE(window().control("Cmd_Stop")->isHidden());
        EXPECT_TRUE(window().control("CmdStw")->isHidden());
        EXPECT_FALSE(enabled("Cmd_play"));
        EXPECT_FALSE(enabled("CmdCarica"));
        EXPECT_TRUE(enabled("SldMidi"));
        EXPECT_TRUE(window().timerRunning("tmrMidiTest"));
        EXPECT_TRUE(window().timerRunning("Timer1"));
        render(0.5);
        ASSERT_TRUE(press("Cmd_Stop"));
        // The next start makes a new stream: the stop freed this one.
        EXPECT_EQ(stream(), 0u);
    }
}

TEST_F(MidiPlayControllerTest, StoredSettingsAreRestoredAtPlayBeforeTheStart) {
    // The settings are stored under a path derived from the song's own path, so the song is named
    // before they are written.
    const std::string song = save("custom.mid", testsupport::lyricSong(0));
    core::MidiSongSettings stored;
    stored.soundFontPath = songs.file("sine.sf2");
    stored.tempo = 0; // factor 2/3
    stored.pitch = -2;
    stored.fontVolume = 3;
    ASSERT_TRUE(
        core::writeSongSettings(core::songSettingsPath(home(), song), core::formatMidiSettings(stored)));
    load(song);
    ASSERT_TRUE(press("Cmd_play"));
    EXPECT_NEAR(startupValues().MidiTempoFactor, 2.0f / 3.0f, 1e-6);
    EXPECT_EQ(slider("Vscroll1").value(), -2);
    EXPECT_EQ(text("LblPitch"), "-2");
    // 100 means no transposition and the slider's sign is reversed: -2 gives 100 + 2 = 102, two
    // semitones up.
    EXPECT_EQ(event(0, MidiEventType::Transpose), 102);
    EXPECT_EQ(event(9, MidiEventType::Transpose), 100) << "the drums are never transposed";
    // Sldvol runs the opposite way to the volume: 10 - 3 = 7.
    EXPECT_EQ(slider("Sldvol").value(), 7);
    EXPECT_EQ(dialogs.waits, std::vector<int>{1000});
    // The start steps still follow: melody muted, the font at half volume.
    EXPECT_EQ(event(3, MidiEventType::Volume), 0);
    // Sldvol still stands at 7 for the stored 3 while TextR reads 5: the start's half volume
    // reaches the box but does not move the slider.
    EXPECT_EQ(window().control<QLineEdit>("TextR")->text(), "5");
}

TEST_F(MidiPlayControllerTest, TheBpmLabelFollowsTheSongsTempoChangeAndTheUsersFactorStays) {
    struct Case {
        int tempoSlider;
        double factor;
        const char* before;
        const char* after;
    };
    // The factor scales durations, so the label divides by it: 120 / (2/3) = 180 before the change
    // and 90 / (2/3) = 135 after it.
    for (const Case c :
         {Case{10, 1.0, "Bpm: 120.0", "Bpm: 90.0"}, Case{0, 2.0 / 3.0, "Bpm: 180.0", "Bpm: 135.0"}}) {
        SCOPED_TRACE(c.after);
        load(save("tempo.mid", testsupport::tempoChangeSong()));
        slider("SldTempo").setValue(c.tempoSlider);
        ASSERT_TRUE(press("Cmd_play"));
        // The label is refreshed by the tick, so one is run before reading it, here and again
        // after the tempo change.
        tmrMidiTest();
        EXPECT_EQ(text("lblBPM"), c.before);

        // Four bars at 120 BPM, scaled by the factor, then half a second more.
        render(8.0 * c.factor + 0.5);
        // Makes sure the change has been passed; otherwise the label check below would fail for
        // the wrong reason.
        ASSERT_GT(tick(), testsupport::kTempoChangeTick);
        tmrMidiTest();
        EXPECT_EQ(text("lblBPM"), c.after);
        EXPECT_EQ(slider("Sldposition").value(), tick() / 120) << "the bar counts 120 ticks a step";
        EXPECT_NEAR(startupValues().MidiTempoFactor, c.factor, 1e-6);
        // 90 BPM at division 480 is 720 ticks a second, divided by the factor.
        const std::int64_t from = tick();
        render(1.0);
        // 720 ticks at factor 1 and 1080 at 2/3, each with 3 % of slack because the position is
        // read at block boundaries.
        EXPECT_NEAR(static_cast<double>(tick() - from), 720.0 / c.factor, 720.0 / c.factor * 0.03);
        ASSERT_TRUE(press("Cmd_Stop"));
    }
}

TEST_F(MidiPlayControllerTest, TheMelodyChannelIsBackAtMelodyVolumeAtEachTick) {
    load(save("melody.mid", testsupport::melodyVolumeSong()));
    ASSERT_TRUE(press("Cmd_play"));
    struct Step {
        int melodySlider; // -1: leave it
        int volume;       // MelodyVolume after the tick
    };
    // The slider counts down from full volume: 127 - 10 = 117 and 127 - 0 = 127. The first step
    // leaves it alone and so checks the mute made by the start.
    for (const Step s : {Step{-1, 0}, Step{10, 117}, Step{0, 127}}) {
        SCOPED_TRACE(s.volume);
        if (s.melodySlider >= 0) {
            slider("SldMidi").setValue(s.melodySlider);
            EXPECT_EQ(event(3, MidiEventType::Volume), s.volume) << "the slider sends at once";
        }
        render(0.6); // past the file's next volume controller
        // Shows that the song really has overridden the volume; without this the check after the
        // tick could pass with the tick doing nothing.
        EXPECT_EQ(event(3, MidiEventType::Volume), 100) << "the file's own controller";
        tmrMidiTest();
        EXPECT_EQ(event(3, MidiEventType::Volume), s.volume);
    }
}

TEST_F(MidiPlayControllerTest, StopThenPlayRereadsTheLyricsAndStartsFromTheBeginning) {
    const std::string song = save("again.kar", testsupport::lyricSong(1));
    load(song);
    ASSERT_TRUE(press("Cmd_play"));
    render(2.0);
    // Both values must have moved off 0, or the checks for 0 after the second Play would prove
    // nothing.
    EXPECT_GT(midi().syncState().LastLyricTick.load(), 0);
    EXPECT_GT(tick(), 0);
    ASSERT_TRUE(press("Cmd_Stop"));
    EXPECT_EQ(shell().model().session.transport(), app::Transport::Stopped);
    EXPECT_TRUE(enabled("CmdCarica"));
    EXPECT_TRUE(enabled("Cmd_play"));
    EXPECT_FALSE(enabled("Cmd_Stop"));
    EXPECT_FALSE(songRecord().MidiPlaying);
    EXPECT_FALSE(window().timerRunning("Timer1"));

    // The file changes on disk while stopped: the next Play reads it again.
    testsupport::karaokeSong().save(song);
    ASSERT_TRUE(press("Cmd_play"));
    ASSERT_NE(stream(), 0u);
    // Exactly 0 because nothing has been rendered since Play; the same holds for the lyric tick
    // and the syllable index below.
    EXPECT_EQ(tick(), 0);
    EXPECT_EQ(midi().syncState().LastLyricTick.load(), 0);
    EXPECT_EQ(songRecord().SylIndex, 0);
    ASSERT_TRUE(lyrics().tables().HasLyrics);
    // A line of the replacement song, so tables kept from the first load would fail here.
    EXPECT_EQ(lyrics().tables().LyricLines[2], "HELLO WORLD");
    render(0.2);
    EXPECT_GT(tick(), 0);
    // The stop-playback button stops it as Stop does.
    ASSERT_TRUE(press("cmdplaystop"));
    EXPECT_EQ(shell().model().session.transport(), app::Transport::Stopped);
    EXPECT_FALSE(songRecord().MidiPlaying);
    EXPECT_TRUE(enabled("Cmd_play"));
}

TEST_F(MidiPlayControllerTest, TheEndRestoresThePlayerAndNeedsANewStream) {
    load(save("short.mid", testsupport::songOfLength(0.5)));
    ASSERT_TRUE(press("Cmd_play"));
    // One second beyond the song's half second. The end sync fires during this render and only
    // sets SongEnded; the tick below clears the flag and restores the controls.
    render(1.5);
    ASSERT_TRUE(songRecord().SongEnded);
    tmrMidiTest();
    EXPECT_FALSE(songRecord().SongEnded);
    // Ended is a state of its own, distinct from the Stopped that a button press leaves.
    EXPECT_EQ(shell().model().session.transport(), app::Transport::Ended);
    EXPECT_TRUE(enabled("Cmd_play"));
    EXPECT_FALSE(enabled("Cmd_Stop"));
    EXPECT_TRUE(enabled("CmdCarica"));
    EXPECT_TRUE(picture3().image().isNull());
    EXPECT_FALSE(songRecord().FreshLoad);
    EXPECT_FALSE(songRecord().MidiPlaying);
    EXPECT_FALSE(window().timerRunning("Timer1"));
    EXPECT_TRUE(window().menuAction("MnuExit")->isEnabled());
    // Play again re-creates the stream from the start.
    ASSERT_TRUE(press("Cmd_play"));
    EXPECT_NE(stream(), 0u);
    EXPECT_EQ(tick(), 0);
}

TEST_F(MidiPlayControllerTest, LoadShowsTheLengthAndABrokenFileLeavesLoadReachable) {
    load(save("facts.mid", testsupport::lyricSong(1, -3, true)));
    const auto box = [&](const char* name) { return window().control<QLineEdit>(name)->text(); };
    // The box pads the title with spaces to 30 characters, so the expected text is padded as well.
    EXPECT_EQ(box("Title"), QString("Little Star").leftJustified(30));
    EXPECT_EQ(box("Yizear"), "120");
    EXPECT_EQ(box("GENERE"), "Dom");
    EXPECT_EQ(box("Artist").size(), 20);
    // S stops the song. It is pressed between loads because a loaded song keeps CmdCarica disabled
    // until it is stopped.
    pressKey(Qt::Key_S);

    load(save("long.mid", testsupport::songOfLength(187.4)));
    EXPECT_EQ(text("lblTime"), "3:07");
    // At 120 BPM and division 480 a second is 960 ticks: 187.4 s gives 179904 ticks, and 179904 /
    // 120 cuts down to 1499 steps.
    EXPECT_EQ(slider("Sldposition").maximum(), static_cast<int>(std::lround(187.4 * 960.0)) / 120);
    EXPECT_TRUE(enabled("Cmd_play"));
    EXPECT_FALSE(enabled("CmdCarica")) << "until the song is stopped";
    pressKey(Qt::Key_S);

    const std::string broken = songs.file("broken.mid");
    // The content opens like an ID3 tag and not with the MThd chunk of a MIDI file, so the
    // extension alone does not get it played.
    testsupport::writeBytes(broken, {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0});
    load(broken);
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.messages.back().text.startsWith("Can't play the file"));
    EXPECT_TRUE(enabled("CmdCarica")) << "no dead end";
    EXPECT_TRUE(window().menuAction("MnuOpenSong")->isEnabled());
    EXPECT_FALSE(enabled("Cmd_play"));
    EXPECT_NE(shell().model().session.transport(), app::Transport::Loaded);
    const std::string gone = save("gone.mid", testsupport::lyricSong(0));
    load(gone);
    EXPECT_TRUE(enabled("Cmd_play"));
    // Removed after a stop: the next Play cannot make its stream and says so.
    ASSERT_TRUE(press("Cmd_play"));
    ASSERT_TRUE(press("Cmd_Stop"));
    std::filesystem::remove(gone);
    // Drops the broken file's message so that the count below belongs to this Play alone.
    dialogs.messages.clear();
    ASSERT_TRUE(press("Cmd_play"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("Can't play the file"));
    // A failed start leaves the state that Stop set, so another song can be loaded.
    EXPECT_EQ(shell().model().session.transport(), app::Transport::Stopped);
    EXPECT_TRUE(enabled("CmdCarica"));
    EXPECT_FALSE(songRecord().MidiPlaying);
}

TEST_F(MidiPlayControllerTest, TheHighlightAdvancesWithTheLyricEventsHeard) {
    load(save("star.kar", testsupport::lyricSong(1)));
    ASSERT_TRUE(press("Cmd_play"));
    // Syllables every half second from 0.5 s: after 1.3 s two have been heard.
    render(1.3);
    timer1();
    ASSERT_TRUE(lyrics().lastFrame());
    EXPECT_EQ(sung(), "TWINKLE ");
    EXPECT_EQ(picture3().image().size(), picture3().size());
    // Measured now because the helper paints the last frame, which the next timer1() replaces.
    const int early = highlightedPixels();
    const auto earlyLine = lyrics().lastFrame()->CurrentLine;
    EXPECT_GT(early, 0);
    render(1.0);
    timer1();
    // By 2.3 s the syllables at 0.5, 1.0, 1.5 and 2.0 s have been heard: four, two for each word.
    EXPECT_EQ(sung(), "TWINKLE TWINKLE ");
    EXPECT_GT(highlightedPixels(), early);
    // The line is still the same one, which is what makes the two pixel counts comparable.
    EXPECT_EQ(lyrics().lastFrame()->CurrentLine, earlyLine);
    render(2.0);
    timer1();
    EXPECT_GT(lyrics().lastFrame()->CurrentLine, earlyLine) << "a line change";
}

TEST_F(MidiPlayControllerTest, TheMixersMuteBoxAndTheValueLabelsActOnTheMidiChannels) {
    load(save("mixer.mid", testsupport::lyricSong(0)));
    // The mixer's boxes stay locked until Play, even with a song loaded.
    EXPECT_FALSE(enabled("Check1(3)"));
    ASSERT_TRUE(press("Cmd_play"));
    auto& mute = *window().control<QAbstractButton>("Check1(3)");
    ASSERT_TRUE(mute.isEnabled());
    mute.click(); // ticked: the channel's saved volume, 0 after a MIDI load
    EXPECT_EQ(slider("Slider2(3)").value(), 0);
    EXPECT_TRUE(enabled("Slider2(3)"));
    EXPECT_EQ(event(3, MidiEventType::Volume), 0);
    mute.click(); // clear: full volume, the slider locked
    EXPECT_EQ(slider("Slider2(3)").value(), 127);
    EXPECT_FALSE(enabled("Slider2(3)"));
    EXPECT_EQ(event(3, MidiEventType::Volume), 127);

    const auto click = [&](const char* label) {
        // A label has no click() of its own, so the mouse release it reacts to is sent directly.
        // sendEvent delivers it before returning, so the event can live on the stack.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window().control(label), &release);
    };
    slider("Vscroll1").setValue(-3);
    EXPECT_EQ(event(0, MidiEventType::Transpose), 103);
    click("LblPitch");
    EXPECT_EQ(slider("Vscroll1").value(), 0);
    EXPECT_EQ(event(0, MidiEventType::Transpose), 100);
    EXPECT_EQ(text("LblPitch"), "0");
    slider("SldTempo").setValue(0);
    click("LblTempo");
    // 10 is the slider's neutral position: factor 1, shown as 0%.
    EXPECT_EQ(slider("SldTempo").value(), 10);
    EXPECT_FLOAT_EQ(startupValues().MidiTempoFactor, 1.0f);
    EXPECT_EQ(text("LblTempo"), "0%");
}

TEST_F(MidiPlayControllerTest, TheFirstMidiLoadLoadsTheFontAndTheSongSoundsAtA432) {
    // The application's font is the sine font here (the seeded link is replaced, never written through).
    engine().midiFontFree(startupValues().SoundFontHandle);
    // With no handle left, the load has to open the font from SoundFontPath itself; the check
    // after it relies on this.
    startupValues().SoundFontHandle = 0;
    const std::filesystem::path own = home() / "chorium.SF2";
    std::filesystem::remove(own);
    testsupport::writeSineSoundFont(own.string());
    startupValues().SoundFontPath = own.string();

    // Note 69 is the A above middle C, 440 Hz in standard tuning. Its 3 s outlast the 1.3 s
    // rendered below.
    load(save("a4.mid", testsupport::sustainedNoteSong(69, 3.0)));
    ASSERT_NE(startupValues().SoundFontHandle, 0u);
    ASSERT_TRUE(press("Cmd_play"));
    render(0.3); // past the attack
    std::vector<float> out(2 * 44100);
    ASSERT_TRUE(engine().render(out.data(), 44100));
    // Zero crossings of the left channel, upwards, interpolated between samples.
    std::vector<double> crossings;
    for (std::size_t i = 1; i < 44100; ++i) {
        const float a = out[2 * (i - 1)];
        const float b = out[2 * i];
        // With a below 0 and b at or above it, a - b cannot be 0. The fraction places the crossing
        // between the two samples: a = -0.01 and b = 0.03 give 0.25.
        if (a < 0.0f && b >= 0.0f)
            crossings.push_back(static_cast<double>(i - 1) + a / (a - b));
    }
    // One second at 432 Hz has about 432 crossings; this also keeps front() and back() off an
    // empty vector.
    ASSERT_GT(crossings.size(), 400u) << "the note sounds";
    // n crossings enclose n - 1 periods, hence the subtraction.
    const double hz =
        44100.0 * static_cast<double>(crossings.size() - 1) / (crossings.back() - crossings.front());
    // 5632 asks for -31.25 cents; the synthesiser sounds whole cents: A = 432 Hz within half a cent.
    const double expected = 432.0;
    // 432 Hz lies 1200 * log2(432 / 440) = -31.77 cents from 440. A sounded -32 is 0.23 off and
    // passes, while -31.25 would be 0.52 off and fail.
    EXPECT_NEAR(1200.0 * std::log2(hz / expected), 0.0, 0.5) << hz << " Hz";
}

} // namespace
} // namespace sonavel::uitest
