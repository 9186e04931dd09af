// What a listener hears when a played song starts, pauses, resumes, seeks, restarts and is
// freed: SDL's disk driver writes the device output to a file, and no step between
// neighbouring samples may be much larger than the steady tone's own largest step (a click
// is a step of up to the full amplitude).
#include "engine/Engine.h"
#include "support/AudioFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <thread>

using namespace sonavel::engine;
using sonavel::testsupport::sine;
using sonavel::testsupport::TempDir;
using sonavel::testsupport::WavSamples;
using sonavel::testsupport::writeWav;
using namespace std::chrono_literals;

namespace {

std::vector<float> playAndListen(const TempDir& dir, const std::string& song, bool shifted) {
    const auto heard = dir.file(shifted ? "shifted.raw" : "plain.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", heard.c_str(), 1);
    {
        Engine engine;
        EXPECT_TRUE(engine.init(-1, 44100)) << static_cast<int>(engine.errorGetCode());
        const Handle h =
            engine.tempoCreate(engine.streamCreateFile(song, flags::kDecode), flags::kFreeSource);
        EXPECT_NE(h, 0u);
        if (shifted) {
            PitchShiftParams params;
            params.semitones = -0.32f;
            engine.fxSetParameters(engine.channelSetFX(h, FxType::PitchShift, 0), params);
        }
        std::this_thread::sleep_for(100ms);
        engine.channelPlay(h, false); // start
        std::this_thread::sleep_for(400ms);
        engine.channelPause(h);
        std::this_thread::sleep_for(200ms);
        engine.channelPlay(h, false); // resume
        std::this_thread::sleep_for(300ms);
        engine.channelSetPosition(h, engine.channelSeconds2Bytes(h, 0.5003)); // seek mid-wave
        std::this_thread::sleep_for(300ms);
        engine.channelPlay(h, true); // restart
        std::this_thread::sleep_for(300ms);
        engine.channelFree(h);
        std::this_thread::sleep_for(100ms);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    std::ifstream in(heard, std::ios::binary);
    std::vector<float> samples;
    for (float s = 0.0f; in.read(reinterpret_cast<char*>(&s), sizeof s);)
        samples.push_back(s);
    return samples;
}

TEST(EngineDeclick, StartPauseResumeSeekRestartAndFreeDoNotClick) {
    const TempDir dir;
    const auto song = dir.file("sine440.wav");
    ASSERT_TRUE(writeWav(song, sine(440.0, 5.0, 44100, 2), WavSamples::Float32));
    const double steadyStep = 2.0 * std::numbers::pi * 440.0 / 44100.0 * 0.5;
    for (const bool shifted : {false, true}) {
        SCOPED_TRACE(shifted ? "shifted -0.32" : "plain");
        const auto samples = playAndListen(dir, song, shifted);
        ASSERT_GT(samples.size(), 44100u * 2) << "too little was played";
        float peak = 0.0f;
        double largest = 0.0;
        for (std::size_t i = 2; i < samples.size(); ++i) {
            peak = std::max(peak, std::fabs(samples[i]));
            largest = std::max(largest, static_cast<double>(std::fabs(samples[i] - samples[i - 2])));
        }
        EXPECT_GT(peak, 0.45f) << "the tone was heard";
        EXPECT_LT(largest, 2.0 * steadyStep);
    }
}

} // namespace
