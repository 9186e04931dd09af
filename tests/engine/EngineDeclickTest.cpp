// What a listener hears when a played song starts, pauses, resumes, seeks, restarts and is
// freed: the offline output's render (or, for seeks racing the mixing thread, SDL's disk
// driver writing the device output to a file), where no step between neighbouring samples
// may be much larger than the steady tone's own largest step (a click is a step of up to the
// full amplitude).
#include "engine/Engine.h"
#include "support/AudioFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <numbers>
#include <thread>

using namespace sonavel::engine;
using sonavel::testsupport::sine;
using sonavel::testsupport::TempDir;
using sonavel::testsupport::WavSamples;
using sonavel::testsupport::writeWav;
using namespace std::chrono_literals;

namespace {

using Script = std::function<void(Engine&, Handle)>;

// The song's channel as the player makes it, optionally shifted by -0.32 semitones.
Handle playerChannel(Engine& engine, const std::string& song, bool shifted) {
    const Handle h = engine.tempoCreate(engine.streamCreateFile(song, flags::kDecode), flags::kFreeSource);
    EXPECT_NE(h, 0u);
    if (shifted) {
        PitchShiftParams params;
        params.semitones = -0.32f;
        engine.fxSetParameters(engine.channelSetFX(h, FxType::PitchShift, 0), params);
    }
    return h;
}

// An offline output and what it has played so far (interleaved stereo at 44100 Hz).
class Listener {
public:
    Listener() { EXPECT_TRUE(m_engine.init(0, 44100, flags::kDeviceOffline)); }
    Engine& engine() { return m_engine; }
    void play(double seconds) {
        const auto frames = static_cast<std::size_t>(seconds * 44100);
        const std::size_t at = m_heard.size();
        m_heard.resize(at + frames * 2);
        EXPECT_TRUE(m_engine.render(m_heard.data() + at, frames));
    }
    const std::vector<float>& heard() const { return m_heard; }

private:
    Engine m_engine;
    std::vector<float> m_heard;
};

// Plays `song` (optionally shifted by -0.32 semitones) through SDL's disk driver while
// `script` drives the channel, and returns what the device was sent (interleaved stereo).
std::vector<float> listen(const TempDir& dir, const std::string& song, bool shifted, const Script& script) {
    const auto heard = dir.file(shifted ? "shifted.raw" : "plain.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", heard.c_str(), 1);
    {
        Engine engine;
        EXPECT_TRUE(engine.init(-1, 44100)) << static_cast<int>(engine.errorGetCode());
        script(engine, playerChannel(engine, song, shifted));
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    std::ifstream in(heard, std::ios::binary);
    std::vector<float> samples;
    for (float s = 0.0f; in.read(reinterpret_cast<char*>(&s), sizeof s);)
        samples.push_back(s);
    return samples;
}

// Checks that the tone was heard and that no step between neighbouring frames is much larger
// than the steady 440 Hz tone's own largest step.
void expectHeardWithoutClicks(const std::vector<float>& samples) {
    const double steadyStep = 2.0 * std::numbers::pi * 440.0 / 44100.0 * 0.5;
    ASSERT_GT(samples.size(), 44100u * 2) << "too little was played";
    float peak = 0.0f;
    double largest = 0.0;
    std::size_t where = 0;
    for (std::size_t i = 2; i < samples.size(); ++i) {
        peak = std::max(peak, std::fabs(samples[i]));
        const double step = std::fabs(samples[i] - samples[i - 2]);
        if (step > largest) {
            largest = step;
            where = i / 2;
        }
    }
    EXPECT_GT(peak, 0.45f) << "the tone was heard";
    EXPECT_LT(largest, 2.0 * steadyStep) << "at " << static_cast<double>(where) / 44100.0 << " s";
}

TEST(EngineDeclick, StartPauseResumeSeekRestartAndFreeDoNotClick) {
    const TempDir dir;
    const auto song = dir.file("sine440.wav");
    ASSERT_TRUE(writeWav(song, sine(440.0, 5.0, 44100, 2), WavSamples::Float32));
    for (const bool shifted : {false, true}) {
        SCOPED_TRACE(shifted ? "shifted -0.32" : "plain");
        Listener listener;
        Engine& engine = listener.engine();
        const Handle h = playerChannel(engine, song, shifted);
        listener.play(0.1);
        engine.channelPlay(h, false); // start
        listener.play(0.4);
        engine.channelPause(h);
        listener.play(0.2);
        engine.channelPlay(h, false); // resume
        listener.play(0.3);
        engine.channelSetPosition(h, engine.channelSeconds2Bytes(h, 0.5003)); // seek mid-wave
        listener.play(0.3);
        engine.channelPlay(h, true); // restart
        listener.play(0.3);
        engine.channelFree(h);
        listener.play(0.1);
        expectHeardWithoutClicks(listener.heard());
    }
}

// Seeks that land at any moment of the mixing thread's work, including between its reading a
// block and its mixing it, still glide; so do seeks in a song the mixer resamples.
TEST(EngineDeclick, RapidSeeksAtAnyMomentDoNotClick) {
    const TempDir dir;
    for (const int rate : {44100, 48000}) {
        SCOPED_TRACE(rate);
        const auto song = dir.file("sine440-" + std::to_string(rate) + ".wav");
        ASSERT_TRUE(writeWav(song, sine(440.0, 5.0, rate, 2), WavSamples::Float32));
        expectHeardWithoutClicks(listen(dir, song, false, [](Engine& engine, Handle h) {
            engine.channelPlay(h, false);
            for (int i = 0; i < 1200; ++i) {
                std::this_thread::sleep_for(std::chrono::microseconds(1000 + 37 * (i % 50)));
                engine.channelSetPosition(h, engine.channelSeconds2Bytes(h, 0.25 + 0.0011 * (i % 97)));
            }
            engine.channelFree(h);
            std::this_thread::sleep_for(100ms);
        }));
    }
}

} // namespace
