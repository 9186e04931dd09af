// What a listener hears: the offline output's render (32-bit float stereo at 44100 Hz, what
// a device opened by the engine is sent), and how the engine fails without a usable device.
#include "engine/Engine.h"
#include "support/AudioFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

using namespace sonavel::engine;
using sonavel::testsupport::generated;
using sonavel::testsupport::measurePeakHz;
using sonavel::testsupport::sine;
using sonavel::testsupport::TempDir;
using sonavel::testsupport::writeWav;
using namespace std::chrono_literals;

namespace {

// Switches SDL to another audio driver (by default the disk driver writing `file`) for one
// test and back afterwards.
class DiskDriver {
public:
    // Construct this before the engine initialises its output, since the driver name is taken from
    // the environment then.
    explicit DiskDriver(const std::string& file, const char* driver = "disk") {
        const char* old = std::getenv("SDL_AUDIODRIVER");
        // Copied at once, because the setenv below may invalidate the pointer getenv returned. An
        // unset variable is kept as an empty string, which the destructor turns back into unset.
        m_old = old ? old : "";
        setenv("SDL_AUDIODRIVER", driver, 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }
    ~DiskDriver() {
        if (m_old.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", m_old.c_str(), 1);
        unsetenv("SDL_DISKAUDIOFILE");
    }
    // A copy would restore the environment a second time, possibly while the first object is still
    // meant to be in force.
    DiskDriver(const DiskDriver&) = delete;
    DiskDriver& operator=(const DiskDriver&) = delete;

private:
    std::string m_old;
};

// Plays `seconds` of an offline engine's output and returns it.
std::vector<float> render(Engine& engine, double seconds) {
    // The cast to whole frames comes before the doubling, so the buffer always holds complete
    // left/right pairs: 1.5 s gives 66150 frames and 132300 floats.
    std::vector<float> samples(static_cast<std::size_t>(seconds * 44100) * 2);
    // render counts frames, not floats. EXPECT is used because ASSERT cannot return from a
    // function that yields a value.
    EXPECT_TRUE(engine.render(samples.data(), samples.size() / 2));
    return samples;
}

} // namespace

// Sends a mono tone through a tempo stream with a pitch shift and half volume, then measures pitch
// and level in the rendered stereo output.
TEST(EngineHeardOutput, ShiftedToneIsHeardAtTheShiftedPitchInBothEars) {
    const TempDir dir;
    const auto song = dir.file("mono440.wav");
    ASSERT_TRUE(writeWav(song, sine(440.0, 3.0, 44100, 1)));
    // Declared outside the engine's scope so that the analysis runs after the engine is gone.
    std::vector<float> samples;
    {
        Engine engine;
        ASSERT_TRUE(engine.init(0, 44100, flags::kDeviceOffline)) << static_cast<int>(engine.errorGetCode());
        const Handle source = engine.streamCreateFile(song, flags::kDecode);
        const Handle h = engine.tempoCreate(source, flags::kFreeSource | flags::kLoop);
        PitchShiftParams params;
        // The expected pitch is 440 * 2^(-0.32 / 12) = 431.94 Hz, about 8 Hz below the unshifted
        // tone and so far outside the 0.3 Hz tolerance.
        params.semitones = -0.32f;
        ASSERT_TRUE(engine.fxSetParameters(engine.channelSetFX(h, FxType::PitchShift, 0), params));
        ASSERT_TRUE(engine.channelSetAttribute(h, Attribute::Volume, 0.5f));
        ASSERT_TRUE(engine.channelPlay(h, false));
        samples = render(engine, 1.5);
    }
    // Find where the tone starts and analyse one second from 0.2 s after that.
    std::size_t onset = 0;
    // Even indexes are the left ear. On silent output the loop stops at the buffer's end, and the
    // length check below then fails instead of reading past it.
    while (onset * 2 < samples.size() && std::fabs(samples[onset * 2]) < 0.01f)
        ++onset;
    const std::size_t from = onset + 8820;
    // 52920 of the 66150 frames are needed, so the tone may start up to 13230 frames (0.3 s) late.
    ASSERT_GE(samples.size() / 2, from + 44100) << "too little was played";
    std::vector<float> left(44100);
    float peakL = 0.0f;
    float peakR = 0.0f;
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = samples[(from + i) * 2];
        peakL = std::max(peakL, std::fabs(left[i]));
        peakR = std::max(peakR, std::fabs(samples[(from + i) * 2 + 1]));
    }
    EXPECT_NEAR(measurePeakHz(left, 44100.0, 432.0), 431.94, 0.3);
    EXPECT_NEAR(peakL, 0.25f, 0.03f) << "volume 0.5 of a 0.5 tone";
    EXPECT_NEAR(peakR, peakL, 0.01f) << "a mono song plays in both ears";
}

// If the 48000 Hz file were played frame for frame at 44100 Hz, its 1000 Hz tone would sound at
// 918.75 Hz, well outside the 1 Hz tolerance.
TEST(EngineHeardOutput, OtherRatesArePlayedAtTheirOwnSpeed) {
    const TempDir dir;
    const auto song = dir.file("tone48k.wav");
    ASSERT_TRUE(writeWav(song, generated(48000, 2, 48000 * 2, [](std::int64_t n, int) {
                             return 0.5f * static_cast<float>(
                                               std::sin(2.0 * 3.14159265358979 * 1000.0 * n / 48000.0));
                         })));
    std::vector<float> samples;
    {
        Engine engine;
        ASSERT_TRUE(engine.init(0, 44100, flags::kDeviceOffline));
        const Handle h = engine.streamCreateFile(song, 0);
        ASSERT_TRUE(engine.channelPlay(h, false));
        samples = render(engine, 1.0);
    }
    std::size_t onset = 0;
    while (onset * 2 < samples.size() && std::fabs(samples[onset * 2]) < 0.01f)
        ++onset;
    // Skips 0.2 s after the onset and needs half a second from there: 30870 of the 44100 rendered
    // frames.
    ASSERT_GE(samples.size() / 2, onset + 8820 + 22050);
    std::vector<float> left(22050);
    for (std::size_t i = 0; i < left.size(); ++i)
        left[i] = samples[(onset + 8820 + i) * 2];
    EXPECT_NEAR(measurePeakHz(left, 44100.0, 1000.0), 1000.0, 1.0);
}

// The stream is set to loop, so only the free inside the callback keeps the half-second tone from
// starting again within the 1.2 s rendered.
TEST(EngineHeardOutput, LoopedSongFreedInItsEndSyncNeverRepeats) {
    const TempDir dir;
    const auto song = dir.file("tone.wav");
    ASSERT_TRUE(writeWav(song, sine(440.0, 0.5, 44100, 2)));
    std::vector<float> samples;
    // The callback holds a reference to this counter, so it is declared before the engine's scope
    // and outlives it.
    std::atomic<int> ends{0};
    {
        Engine engine;
        ASSERT_TRUE(engine.init(0, 44100, flags::kDeviceOffline));
        const Handle source = engine.streamCreateFile(song, flags::kDecode);
        const Handle h = engine.tempoCreate(source, flags::kFreeSource | flags::kLoop);
        // As the player does: the end sync frees the stream it belongs to.
        engine.channelSetSync(h, SyncType::End, 0, [&](Handle, Handle ch, std::uint32_t) {
            ++ends;
            engine.channelFree(ch);
        });
        ASSERT_TRUE(engine.channelPlay(h, false));
        samples = render(engine, 1.2);
        // A length of -1 shows that the handle no longer names a channel.
        EXPECT_EQ(engine.channelGetLength(h), -1) << "freed by its sync";
    }
    EXPECT_EQ(ends.load(), 1);
    std::size_t onset = 0;
    while (onset * 2 < samples.size() && std::fabs(samples[onset * 2]) < 0.01f)
        ++onset;
    // Without this, silent output would go on to the duration check with no tone to measure.
    ASSERT_LT(onset * 2, samples.size());
    std::size_t last = onset;
    // Scans to the end for the last loud sample, as a sine also drops below the threshold at each
    // zero crossing. A second pass would push the measured span well past 0.5 s.
    for (std::size_t i = onset; i * 2 < samples.size(); ++i)
        if (std::fabs(samples[i * 2]) > 0.01f)
            last = i;
    // The tone is heard once, for its 0.5 s, and then never again.
    EXPECT_NEAR(static_cast<double>(last - onset) / 44100.0, 0.5, 0.02);
}

// Both the default device and a numbered one must fail, and the same engine must still accept
// device 0 afterwards.
TEST(EngineHeardOutput, NoUsableDeviceFailsInitCleanly) {
    // Declared before the engine, so the driver setting is in place for every init and is restored
    // only after the engine is destroyed.
    DiskDriver none("", "no-such-driver");
    Engine engine;
    EXPECT_FALSE(engine.init(-1, 44100));
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Driver);
    EXPECT_FALSE(engine.init(1, 44100));
    EXPECT_FALSE(engine.isInitialised());
    EXPECT_TRUE(engine.init(0, 44100)) << "no sound still decodes and plays silently";
}
