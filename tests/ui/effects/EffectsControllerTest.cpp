// The effects panel on a real window: the switches attach and remove their effects with the
// records the sliders give, the vocal remover refuses mono songs, and the pitch panel shows
// the group of the song's kind.
#include "ui/audio/PlayerFixture.h"

#include "core/effects/EffectSettings.h"
#include "support/MidiFixtures.h"
#include "ui/effects/EffectsController.h"

#include <QAbstractSlider>
#include <QLineEdit>

namespace sonavel::uitest {
namespace {

// Offers two places to attach an effect: a voice track that needs no playback, and a playing
// stereo song. Tests save an effect's handle before switching it off, then ask the engine for its
// parameters; a refused read shows that the effect is gone.
class EffectsControllerTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        ASSERT_TRUE(startShell());
        // The controller comes from the window, so it is looked up after the shell has started.
        effects = window().controller<ui::EffectsController>();
        ASSERT_NE(effects, nullptr);
    }

    QAbstractSlider& slider(const char* name) { return *window().control<QAbstractSlider>(name); }
    engine::Engine& engine() { return shell().engine(); }

    // A voice track as an archive would give: a stream in TrackHandles[1].
    engine::Handle addVoiceTrack() {
        // A decode stream is enough here: effects can be attached and read back with nothing
        // playing.
        const engine::Handle voice =
            engine().streamCreateFile(sineSong("voice.wav", 440.0, 1.0), engine::flags::kDecode);
        songRecord().TrackHandles[1] = voice;
        return voice;
    }

    // A failed assertion leaves this helper but not the test that called it.
    void playStereoSong() {
        load(sineSong("song.wav", 440.0, 5.0, 2));
        ASSERT_TRUE(press("CmdPlw"));
        ASSERT_NE(songRecord().PlaybackHandle, 0u);
    }

    ui::EffectsController* effects = nullptr;
};

TEST_F(EffectsControllerTest, ReverbFollowsItsSwitchAndLevel) {
    ASSERT_NE(addVoiceTrack(), 0u);
    EXPECT_FALSE(slider("Sldrev").isEnabled());
    ASSERT_TRUE(press("ChkRev"));
    ASSERT_TRUE(effects->reverbFx());
    EXPECT_EQ(text("LblRev"), "On");
    EXPECT_TRUE(slider("Sldrev").isEnabled());
    // The slider runs backwards and not in even steps: 0 is the full reverb at 0 dB, 10 gives -12
    // dB and 20 gives -96 dB.
    for (const auto& [level, mixDb] : {std::pair{0, 0.0f}, {10, -12.0f}, {20, -96.0f}}) {
        slider("Sldrev").setValue(level);
        engine::ReverbParams read;
        ASSERT_TRUE(engine().fxGetParameters(effects->reverbFx(), read));
        EXPECT_NEAR(read.reverbMixDb, mixDb, 1e-3) << "level " << level;
    }
    // The controller gives up its handle when the switch goes off, so a copy is kept for the last
    // check.
    const engine::FxHandle fx = effects->reverbFx();
    ASSERT_TRUE(press("ChkRev"));
    EXPECT_EQ(text("LblRev"), "Off");
    EXPECT_EQ(slider("Sldrev").value(), core::kReverbLevelOff);
    EXPECT_FALSE(slider("Sldrev").isEnabled());
    engine::ReverbParams gone;
    EXPECT_FALSE(engine().fxGetParameters(fx, gone)) << "the reverb left the voice track";
}

TEST_F(EffectsControllerTest, EqualiserPressesAddThenRemoveAndBandsFollowTheirSliders) {
    ASSERT_NE(addVoiceTrack(), 0u);
    ASSERT_TRUE(press("Chkequalizer"));
    EXPECT_TRUE(effects->equaliserOn());
    // The caption names what the next press will do, so it reads EQ/OFF while the equaliser is on.
    EXPECT_EQ(window().control<QAbstractButton>("Chkequalizer")->text(), "EQ/OFF");
    const engine::FxHandle eq = songRecord().EqualiserFx;
    ASSERT_TRUE(eq);

    slider("SldEq(3)").setValue(-10);
    engine::PeakingBand band;
    // The band number is an input: it tells the engine which band to read, and the gain and centre
    // are filled in.
    band.band = 3;
    ASSERT_TRUE(engine().fxGetParameters(eq, band));
    EXPECT_FLOAT_EQ(band.gainDb, 10.0f) << "a slider at -10 boosts by 10 dB";
    EXPECT_FLOAT_EQ(band.centerHz, 4000.0f);

    // Reset returns the slider to 0 and also reaches the attached effect, which stays on.
    ASSERT_TRUE(press("CmdReset"));
    EXPECT_EQ(slider("SldEq(3)").value(), 0);
    ASSERT_TRUE(engine().fxGetParameters(eq, band));
    EXPECT_FLOAT_EQ(band.gainDb, 0.0f);

    ASSERT_TRUE(press("Chkequalizer"));
    EXPECT_FALSE(effects->equaliserOn());
    EXPECT_EQ(window().control<QAbstractButton>("Chkequalizer")->text(), "EQ/ON");
    EXPECT_FALSE(engine().fxGetParameters(eq, band)) << "the equaliser left the voice track";
}

TEST_F(EffectsControllerTest, CompressorOnThePlayingSongTakesTheTableAndItsGainSlider) {
    playStereoSong();
    ASSERT_TRUE(press("Chkphaser"));
    EXPECT_EQ(text("LblCompr"), "On");
    engine::CompressorParams read;
    ASSERT_TRUE(engine().fxGetParameters(effects->compressorFx(), read));
    // The gain is the slider's: PlayAudio's archive reset (ClearKZB) left it at 0.
    EXPECT_EQ(slider("Sldphaser(1)").value(), 0);
    EXPECT_FLOAT_EQ(read.gainDb, 0.0f);
    // Threshold, ratio, attack and release are fixed values. The gain alone follows a slider, as
    // the change to 7 below shows.
    EXPECT_FLOAT_EQ(read.thresholdDb, -15.0f);
    EXPECT_FLOAT_EQ(read.ratio, 3.0f);
    EXPECT_FLOAT_EQ(read.attackMs, 10.0f);
    EXPECT_FLOAT_EQ(read.releaseMs, 200.0f);
    slider("Sldphaser(1)").setValue(7);
    ASSERT_TRUE(engine().fxGetParameters(effects->compressorFx(), read));
    EXPECT_FLOAT_EQ(read.gainDb, 7.0f);
    ASSERT_TRUE(press("Chkphaser"));
    EXPECT_EQ(text("LblCompr"), "Off");
    EXPECT_FALSE(effects->compressorFx());
    EXPECT_EQ(slider("Sldphaser(1)").value(), core::kCompressorGainInitial);
}

TEST_F(EffectsControllerTest, VocalRemoverRefusesMonoAndFollowsTheTickOnStereo) {
    load(sineSong("mono.wav", 440.0, 5.0, 1));
    ASSERT_TRUE(press("CmdPlw"));
    // Counting starts here. The list is not cleared again, so the refusal at the second Play makes
    // two messages.
    dialogs.messages.clear();
    ASSERT_TRUE(press("Chkrem"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Only Stereo ");
    EXPECT_EQ(dialogs.messages[0].title, "Sonavel");
    EXPECT_FALSE(songRecord().VocalRemoverHandle) << "nothing attached to a mono song";
    // The box stays ticked, so the next Play of the song refuses again.
    EXPECT_TRUE(window().control<QAbstractButton>("Chkrem")->isChecked());
    // Stop and Play open a new stream, and the box that is still ticked is applied to it again.
    ASSERT_TRUE(press("CmdStw"));
    ASSERT_TRUE(press("CmdPlw"));
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, "Only Stereo ");
    ASSERT_TRUE(press("CmdStw"));

    load(sineSong("stereo.wav", 440.0, 5.0, 2));
    ASSERT_TRUE(press("CmdPlw"));
    EXPECT_FALSE(window().control<QAbstractButton>("Chkrem")->isChecked()) << "a new song starts without it";
    ASSERT_TRUE(press("Chkrem"));
    // On a stereo song the switch attaches the effect, ticks chkAmp and shows LblRem. Switching it
    // off below undoes all three.
    EXPECT_TRUE(songRecord().VocalRemoverHandle);
    EXPECT_TRUE(window().control<QAbstractButton>("chkAmp")->isChecked());
    EXPECT_FALSE(window().control("LblRem")->isHidden());

    // The centre-panned sine cancels.
    runFor(400);
    std::vector<float> heard(8192);
    // A positive count is required because the buffer starts as zeros: a failed read would
    // otherwise look like perfect silence.
    ASSERT_GT(engine().channelGetDataFloat(songRecord().PlaybackHandle, heard.data(),
                                           static_cast<std::uint32_t>(heard.size())),
              0);
    float peak = 0.0f;
    for (float v : heard)
        peak = std::max(peak, std::abs(v));
    // Both channels carry the same sine with a peak of 0.5, so nearly nothing is left once they
    // cancel.
    EXPECT_LT(peak, 0.01f);

    ASSERT_TRUE(press("Chkrem"));
    EXPECT_FALSE(songRecord().VocalRemoverHandle);
    EXPECT_FALSE(window().control<QAbstractButton>("chkAmp")->isChecked());
    EXPECT_TRUE(window().control("LblRem")->isHidden());
    EXPECT_EQ(slider("vcompr(0)").value(), 10);
}

TEST_F(EffectsControllerTest, PlayPreparesTheAudioGroupAndTheTempoSliderDrivesTheStream) {
    // Moved before Play, so that the value of 0 afterwards can be put down to Play.
    slider("SldEq(2)").setValue(4);
    playStereoSong();
    EXPECT_EQ(slider("SldEq(2)").value(), 0) << "each Play starts from a flat equaliser";
    // An audio song shows its own tone and tempo controls and hides those meant for MIDI songs.
    for (const char* shown : {"SldMp3(0)", "LblTone", "SldMp3(1)", "Lbltmp"})
        EXPECT_FALSE(window().control(shown)->isHidden()) << shown;
    for (const char* hidden : {"Vscroll1", "LblPitch", "SldTempo", "LblTempo", "Hstempo", "HscrollTempo"})
        EXPECT_TRUE(window().control(hidden)->isHidden()) << hidden;

    // The slider's value is the tempo change in percent and reaches the stream unscaled.
    slider("SldMp3(1)").setValue(12);
    EXPECT_EQ(text("Lbltmp"), "12%");
    float tempo = 0.0f;
    ASSERT_TRUE(
        engine().channelGetAttribute(songRecord().PlaybackHandle, engine::Attribute::TempoPercent, tempo));
    EXPECT_FLOAT_EQ(tempo, 12.0f);
}

TEST_F(EffectsControllerTest, MidiSlidersShowTheirValues) {
    slider("SldTempo").setValue(0);
    EXPECT_EQ(text("LblTempo"), "50%");
    // The factor scales the length of a beat, so 50 percent faster means 1 / 1.5 = 2/3, and no
    // change means 1.
    EXPECT_NEAR(startupValues().MidiTempoFactor, 2.0f / 3.0f, 1e-6);
    slider("SldTempo").setValue(10);
    EXPECT_EQ(text("LblTempo"), "0%");
    EXPECT_FLOAT_EQ(startupValues().MidiTempoFactor, 1.0f);
    // The slider's sign is turned round for display: -3 is shown as 3.
    slider("Vscroll1").setValue(-3);
    EXPECT_EQ(text("LblPitch"), "3");
}

TEST_F(EffectsControllerTest, MidiControlsReachTheMidiStreamAndItsFont) {
    const std::string fontPath = songs.file("sine.sf2");
    testsupport::writeSineSoundFont(fontPath);
    const engine::Handle font = engine().midiFontInit(fontPath);
    ASSERT_NE(font, 0u);
    // The font and the stream are put into the records by hand, since the controls find them
    // there. No Play is involved.
    startupValues().SoundFontHandle = font;
    const std::string songPath = songs.file("song.kar");
    testsupport::lyricSong(1).save(songPath);
    const engine::Handle stream = engine().midiStreamCreateFile(songPath, engine::flags::kDecode);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(engine().midiStreamSetFont(stream, font));
    songRecord().PlaybackHandle = stream;

    slider("Vscroll1").setValue(-3);
    // The transpose event is centred on 100, so three semitones up read back as 103.
    EXPECT_EQ(engine().midiStreamGetEvent(stream, 0, engine::MidiEventType::Transpose), 103);
    EXPECT_EQ(text("LblPitch"), "3");

    // The slider runs backwards: 2 is shown as 8, and the font gets a tenth of that, 0.8.
    slider("Sldvol").setValue(2);
    EXPECT_FLOAT_EQ(engine().midiFontGetVolume(font), 0.8f);
    EXPECT_EQ(window().control<QLineEdit>("TextR")->text(), "8");

    // Switching the melody off sets the volume of channel 3 to 0, and switching it on sets it to
    // 127, the highest MIDI value. The button just pressed hides itself.
    ASSERT_TRUE(press("CmdOff"));
    EXPECT_EQ(effects->melodyVolume(), 0);
    EXPECT_EQ(engine().midiStreamGetEvent(stream, 3, engine::MidiEventType::Volume), 0);
    EXPECT_TRUE(window().control("CmdOff")->isHidden());
    ASSERT_TRUE(press("CmdOn"));
    EXPECT_EQ(engine().midiStreamGetEvent(stream, 3, engine::MidiEventType::Volume), 127);
    EXPECT_TRUE(window().control("CmdOn")->isHidden());

    // Tempo slider at 0: factor 2/3 of the microseconds per quarter note, so the song runs
    // 1.5 times as fast; the song's own tempo stays what reads back.
    const std::int64_t own = engine().midiStreamGetEvent(stream, 0, engine::MidiEventType::Tempo);
    ASSERT_GT(own, 0);
    slider("SldTempo").setValue(0);
    EXPECT_EQ(engine().midiStreamGetEvent(stream, 0, engine::MidiEventType::Tempo), own);
    // Reading from a decode stream moves it forward. 44100 floats are 22050 stereo frames, half a
    // second at 44100 Hz, and the position is then read in MIDI ticks.
    const auto ticksAfterHalfASecond = [&](engine::Handle h) {
        std::vector<float> block(44100);
        engine().channelGetDataFloat(h, block.data(), static_cast<std::uint32_t>(block.size()));
        return engine().channelGetPosition(h, engine::PosMode::MidiTick);
    };
    // A second stream of the same song that the slider does not touch serves as the measure. Both
    // are read from their start for the same length of sound, so the ratio of ticks is the ratio
    // of speeds.
    const engine::Handle plain = engine().midiStreamCreateFile(songPath, engine::flags::kDecode);
    ASSERT_TRUE(engine().midiStreamSetFont(plain, font));
    const double scaled = static_cast<double>(ticksAfterHalfASecond(stream));
    const double unscaled = static_cast<double>(ticksAfterHalfASecond(plain));
    ASSERT_GT(unscaled, 0.0);
    EXPECT_NEAR(scaled / unscaled, 1.5, 0.05);
    // The record lets go of the handle before the stream is freed, so the window is not left with
    // a dead one at teardown.
    songRecord().PlaybackHandle = 0;
    engine().channelFree(stream);
    engine().channelFree(plain);
}

} // namespace
} // namespace sonavel::uitest
