// The 32768-point FFT request on decoding channels.
#include "engine/Engine.h"
#include "support/AudioFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace sonavel::engine;
using sonavel::testsupport::sine;
using sonavel::testsupport::TempDir;
using sonavel::testsupport::WavSamples;
using sonavel::testsupport::writeWav;

// Writes two-second sines to a float WAV, opens each as a decoding channel and takes 32768-point
// FFTs until the data runs out. The first call checks where the peak lies and how high it is;
// later calls check the byte counts, which depend on each FFT moving the channel on by one block.
TEST(EngineFft, SinePeakFallsOnItsBinAndBlocksAreConsumed) {
    const TempDir dir;
    struct Case {
        double hz;
        int chans;
    };
    Engine engine;
    for (const Case c : {Case{1000.0, 2}, Case{440.0, 1}, Case{5512.5, 2}}) {
        const auto path = dir.file("sine.wav");
        ASSERT_TRUE(writeWav(path, sine(c.hz, 2.0, 44100, c.chans, 1.0f), WavSamples::Float32));
        const Handle h = engine.streamCreateFile(path, flags::kDecode | flags::kFloat);
        // The extra last element holds a marker that no magnitude can equal, so a write past the
        // bins shows up.
        std::vector<float> mags(Engine::kFft32768Bins + 1, -1.0f);
        const std::int64_t blockBytes = 32768LL * c.chans * 4;
        ASSERT_EQ(engine.channelGetFft32768(h, mags.data()), blockBytes);
        EXPECT_EQ(mags[Engine::kFft32768Bins], -1.0f) << "writes exactly 16384 values";
        const auto peak = std::max_element(mags.begin(), mags.begin() + Engine::kFft32768Bins) - mags.begin();
        // Bins are 44100 / 32768 Hz apart: 1000 Hz gives 743.04, so bin 743 must win, and 5512.5
        // Hz falls exactly on 4096.
        const double expectedBin = c.hz * 32768.0 / 44100.0;
        EXPECT_NEAR(static_cast<double>(peak), expectedBin, 0.5) << c.hz;
        EXPECT_NEAR(mags[static_cast<std::size_t>(peak)], 0.5f, 0.15f) << "full-scale sine peaks near 1/2";
        EXPECT_EQ(engine.channelGetPosition(h), blockBytes);
        // 2 s = 88200 frames: two full blocks and a partial one, then the end.
        EXPECT_EQ(engine.channelGetFft32768(h, mags.data()), blockBytes);
        // 22664 frames remain, so stereo returns 181312 bytes and mono 90656.
        EXPECT_EQ(engine.channelGetFft32768(h, mags.data()), (88200 - 65536) * c.chans * 4);
        EXPECT_EQ(engine.channelGetFft32768(h, mags.data()), 0);
        EXPECT_EQ(engine.errorGetCode(), ErrorCode::Ended);
        engine.channelFree(h);
    }
}
