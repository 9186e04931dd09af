/*
 * Renders short songs through the synthesizer and judges the sound itself, mostly by measuring the
 * pitch of one sustained A4. A generated sine SoundFont keeps the waveform simple enough to take
 * its frequency from zero crossings. The fixture loads that font, and playA4() parses a song,
 * drives it through a MidiSequencer and returns the frequency heard. Tuning, transposition and
 * gain are set on the shared synth before playing, so later runs within one test keep earlier
 * settings unless they are changed.
 */
#include "engine/midi/SynthRenderer.h"

#include "support/MidiFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sonavel::engine;
using namespace sonavel::testsupport;

namespace {

constexpr std::uint32_t kRate = 44100;

// Frequency of the left channel between two frames.
double measuredHz(const std::vector<float>& stereo, std::size_t from, std::size_t to) {
    return zeroCrossingHz(stereo, from, to, kRate);
}

// m_dir is declared before m_synth and is therefore destroyed after it, so the font's folder
// outlives the synth that loaded from it.
class SynthRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeSineSoundFont(m_dir.file("sine.sf2"));
        // A fatal failure in SetUp() keeps the test body from running, so no test measures a synth
        // without a font.
        ASSERT_TRUE(m_synth.ok());
        ASSERT_GT(m_synth.loadSoundFont(m_dir.file("sine.sf2")), 0);
    }

    // Plays a sustained A4 song through the sequencer and returns its pitch in Hz.
    double playA4(const SmfWriter& song, double seconds = 1.5) {
        SmfFile file;
        EXPECT_TRUE(file.parse(song.bytes()));
        MidiSequencer seq(file, kRate);
        const auto frames = static_cast<std::size_t>(seconds * kRate);
        std::vector<float> out(2 * frames);
        // The song is rendered in blocks of 500 frames with a shorter last one: 1.5 s are 66150
        // frames, so the last block has 150. The output pointer advances by two floats a frame.
        for (std::size_t done = 0; done < frames; done += 500) {
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(500, frames - done));
            m_synth.renderSong(seq, out.data() + 2 * done, n);
        }
        // The first quarter of a second is left out so that the onset of the note does not disturb
        // the measurement.
        return measuredHz(out, kRate / 4, frames);
    }

    TempDir m_dir;
    SynthRenderer m_synth{kRate};
};

TEST_F(SynthRendererTest, WithoutDetuningTheSineFontSoundsA440) {
    EXPECT_NEAR(centsFrom(playA4(sustainedNoteSong(69, 2.0)), 440.0), 0.0, 0.1);
}

// The registered-parameter semantics: (value - 8192) / 8192 x 100 cents on every channel
// but the drum channel. FluidSynth turns a voice's pitch into a frequency in whole cents
// (rounding down), so what sounds is within one cent below the value.
TEST_F(SynthRendererTest, FineTuneValuesDetuneEveryMelodicChannel) {
    struct Case {
        int value;
        double cents;
    };
    // Worked through: (5632 - 8192) / 8192 * 100 = -31.25 and (9472 - 8192) / 8192 * 100 = 15.625.
    // 8192 is the centre and means no detuning.
    for (const Case c : {Case{5632, -31.25}, Case{9472, 15.625}, Case{8192, 0.0}}) {
        m_synth.setMelodicFineTune(c.value);
        EXPECT_DOUBLE_EQ(m_synth.fineTuneCents(0), c.cents);
        EXPECT_DOUBLE_EQ(m_synth.fineTuneCents(15), c.cents);
        EXPECT_DOUBLE_EQ(m_synth.fineTuneCents(SynthRenderer::kDrumChannel), 0.0);
        const double heard = centsFrom(playA4(sustainedNoteSong(69, 2.0)), 440.0);
        // The limits are uneven because of the rounding down: -31.25 cents sounds as -32, which is
        // within one cent below. The 0.05 above allows for measuring error.
        EXPECT_LE(heard, c.cents + 0.05) << c.value;
        EXPECT_GT(heard, c.cents - 1.0) << c.value;
    }
}

// The reference tuning of every play start: A4 at 432 Hz within half a cent, whether asked
// for as the fine-tune value 5632 (-31.25 cents) or as the exact -31.77 cents.
TEST_F(SynthRendererTest, TheReferenceTuningSoundsA432) {
    m_synth.setMelodicFineTune(SynthRenderer::kFineTune432);
    EXPECT_NEAR(centsFrom(playA4(sustainedNoteSong(69, 2.0)), 432.0), 0.0, 0.5);

    for (int channel = 0; channel < 16; ++channel)
        m_synth.setFineTuneCents(channel, centsFrom(432.0, 440.0));
    EXPECT_NEAR(centsFrom(playA4(sustainedNoteSong(69, 2.0)), 432.0), 0.0, 0.5);
}

TEST_F(SynthRendererTest, ASongsOwnSystemResetKeepsTheTuning) {
    m_synth.setMelodicFineTune(SynthRenderer::kFineTune432);
    SmfWriter song = sustainedNoteSong(69, 2.0);
    SmfWriter withReset(0, 480);
    // Both resets come at tick 0 ahead of the note, so the note sounds with whatever tuning
    // survives them. The 0x05 is the length of the system exclusive data that follows it.
    withReset.addTrack()
        .raw(0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}) // General MIDI system on
        .controller(0, 0, 121, 0)                           // reset all controllers
        .note(0, 1920, 0, 69);
    // If the reset cleared the tuning, the note would sound at 440 Hz, about 31.8 cents too high.
    EXPECT_NEAR(centsFrom(playA4(withReset), 432.0), 0.0, 0.5);
}

TEST_F(SynthRendererTest, TransposeMovesMelodicChannelsBySemitones) {
    m_synth.setTranspose(-12);
    EXPECT_NEAR(centsFrom(playA4(sustainedNoteSong(69, 2.0)), 220.0), 0.0, 0.1);
    // The value is absolute and does not add to the earlier -12, so 0 restores the original pitch.
    m_synth.setTranspose(0);
    EXPECT_NEAR(centsFrom(playA4(sustainedNoteSong(69, 2.0)), 440.0), 0.0, 0.1);
}

TEST_F(SynthRendererTest, MasterGainScalesTheOutput) {
    auto peak = [this] {
        SmfFile file;
        file.parse(sustainedNoteSong(69, 1.0).bytes());
        MidiSequencer seq(file, kRate);
        std::vector<float> out(2 * 22050);
        m_synth.renderSong(seq, out.data(), 22050);
        float p = 0.0f;
        // Only the second half of the half second rendered is searched, past the onset of the
        // note.
        for (std::size_t i = 2 * 11025; i < out.size(); ++i)
            p = std::max(p, std::fabs(out[i]));
        return p;
    };
    m_synth.setMasterGain(0.5f);
    const float half = peak();
    // The first run stops while its note is still held, so the channels are reset before the
    // second one is measured.
    m_synth.resetChannels();
    m_synth.setMasterGain(0.25f);
    const float quarter = peak();
    // A silent synth would make the quotient below meaningless, so some sound is required first.
    ASSERT_GT(half, 0.01f);
    EXPECT_NEAR(quarter / half, 0.5, 0.02);
}

TEST_F(SynthRendererTest, TheFilesVolumeControllerAndOursMeetOnTheChannel) {
    SmfFile file;
    ASSERT_TRUE(file.parse(melodyVolumeSong().bytes()));
    MidiSequencer seq(file, kRate);
    std::vector<float> out(2 * 512);
    // One block is enough for the song's volume controller to reach channel 3. The later call then
    // replaces that value.
    m_synth.renderSong(seq, out.data(), 512);
    EXPECT_EQ(m_synth.channelVolume(3), 100);
    m_synth.setChannelVolume(3, 0);
    EXPECT_EQ(m_synth.channelVolume(3), 0);
}

TEST(SynthRendererFonts, AMissingOrForeignFontGivesZeroAndKeepsThePrevious) {
    TempDir dir;
    SynthRenderer synth;
    EXPECT_EQ(synth.loadSoundFont(dir.file("absent.sf2")), 0);
    // A MIDI file under a SoundFont's name shows that the content decides, not the extension.
    writeBytes(dir.file("song.sf2"), lyricSong(0).bytes());
    EXPECT_EQ(synth.loadSoundFont(dir.file("song.sf2")), 0);
    EXPECT_FALSE(synth.hasSoundFont());
    writeSineSoundFont(dir.file("sine.sf2"));
    EXPECT_GT(synth.loadSoundFont(dir.file("sine.sf2")), 0);
    // The failed load comes after a good one this time, and the font loaded earlier must remain.
    EXPECT_EQ(synth.loadSoundFont(dir.file("absent.sf2")), 0);
    EXPECT_TRUE(synth.hasSoundFont());
}

} // namespace
