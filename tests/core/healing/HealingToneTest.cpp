// The generated healing tones are read back with libsndfile and checked for what a listener
// hears: the right pitch, a sensible level, and a loop point that does not click.

#include "core/healing/HealingTone.h"

#include <gtest/gtest.h>

#include <fftw3.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test works in a folder of its own, named after the random seed and the test, so tests do
// not see each other's files. TearDown removes it again.
class HealingToneTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("sonavel-tone-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The seed can be the same in two runs, so a folder left by an interrupted run may still
        // exist. It has to go before the new one is made, because BadRequestsWriteNothing compares
        // the complete folder contents.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

struct Wav {
    int rate = 0;
    int channels = 0;
    int format = 0;
    std::vector<short> samples; // interleaved
    // A Wav that could not be opened keeps channels at 0 and reports 0 frames instead of dividing
    // by zero.
    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
};

// A file that does not open records a non-fatal failure and gives an empty Wav. Callers must
// therefore check frames() before they index into samples.
Wav readWav(const fs::path& path) {
    Wav wav;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot open " << path << ": " << sf_strerror(nullptr);
        return wav;
    }
    wav.rate = info.samplerate;
    wav.channels = info.channels;
    wav.format = info.format;
    // sf_readf_short counts in frames but writes one short per channel, so 1000 stereo frames need
    // room for 2000 values.
    wav.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_short(file, wav.samples.data(), info.frames);
    sf_close(file);
    EXPECT_EQ(got, info.frames);
    return wav;
}

// Largest absolute first and second differences inside channel `ch`, and the same two
// measures across the loop point (last frame -> first frame).
struct Continuity {
    int maxStep = 0;
    int maxCurve = 0;
    // The curve is the second difference and shows a kink that the step misses: in 0, 10, 20, 10
    // every step is 10, but the turn at 20 gives |10 - 40 + 10| = 20.
    int seamStep = 0;
    int seamCurve = 0;
};

// Expects interleaved stereo with at least two frames. The index wraps modulo the frame count, so
// at(n) is frame 0 again and the seam is measured as if the file were looping. With no frames the
// modulo would divide by zero.
Continuity continuity(const Wav& wav, int ch) {
    const std::size_t n = wav.frames();
    auto at = [&](std::size_t i) {
        return static_cast<int>(wav.samples[(i % n) * 2 + static_cast<std::size_t>(ch)]);
    };
    Continuity c;
    // Written as i + 2 < n because n is unsigned: n - 2 would wrap to a huge bound for fewer than
    // two frames.
    for (std::size_t i = 0; i + 2 < n; ++i) {
        c.maxStep = std::max(c.maxStep, std::abs(at(i + 1) - at(i)));
        c.maxCurve = std::max(c.maxCurve, std::abs(at(i + 2) - 2 * at(i + 1) + at(i)));
    }
    c.seamStep = std::abs(at(n) - at(n - 1));
    // Two second differences straddle the seam: frames n-2, n-1, 0 and frames n-1, 0, 1. Both
    // count, since a kink can sit on either side of the joint.
    c.seamCurve =
        std::max(std::abs(at(n) - 2 * at(n - 1) + at(n - 2)), std::abs(at(n + 1) - 2 * at(n) + at(n - 1)));
    return c;
}

// Frequency of the strongest spectral peak of the mono mix, refined between bins.
double dominantFrequency(const Wav& wav) {
    // At 44100 Hz, 65536 samples give bins about 0.67 Hz apart. That is wider than the 0.5 Hz
    // tolerance of the test, hence the refinement between bins below.
    constexpr int kSize = 1 << 16;
    std::vector<float> in(kSize);
    // The window needs a third of the file plus 65536 frames. The caller's check for more than
    // 131072 frames guarantees this: 43691 + 65536 = 109227.
    const std::size_t offset = wav.frames() / 3; // somewhere in the middle, away from the start
    for (int i = 0; i < kSize; ++i) {
        const std::size_t f = offset + static_cast<std::size_t>(i);
        // The Hann window falls to zero at both ends, so cutting the tone in mid-cycle does not
        // smear its energy over distant bins.
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (kSize - 1));
        // Dividing the sum of two 16-bit channels by 65536 averages them and scales the result to
        // about -1..1.
        in[static_cast<std::size_t>(i)] =
            static_cast<float>(hann * (wav.samples[f * 2] + wav.samples[f * 2 + 1]) / 65536.0);
    }
    std::vector<fftwf_complex> out(kSize / 2 + 1);
    // FFTW_ESTIMATE leaves the arrays untouched while planning, which is why the plan may be made
    // after the input is filled.
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(kSize, in.data(), out.data(), FFTW_ESTIMATE);
    fftwf_execute(plan);
    fftwf_destroy_plan(plan);
    std::vector<double> mag(out.size());
    for (std::size_t k = 0; k < out.size(); ++k) {
        mag[k] = std::hypot(out[k][0], out[k][1]);
    }
    // The first and last bins are left out so that peak - 1 and peak + 1 exist. This also ignores
    // a constant offset in bin 0.
    const auto peak =
        static_cast<std::size_t>(std::max_element(mag.begin() + 1, mag.end() - 1) - mag.begin());
    // The tiny addend keeps the logarithm finite when a bin is exactly zero.
    const double a = std::log(mag[peak - 1] + 1e-12);
    const double b = std::log(mag[peak] + 1e-12);
    const double g = std::log(mag[peak + 1] + 1e-12);
    // Vertex of the parabola through the three log magnitudes, in bins from the peak. For a = 1, b
    // = 3, g = 2 it is 0.5 * -1 / -3, about 0.17 towards the larger neighbour.
    const double shift = 0.5 * (a - g) / (a - 2 * b + g);
    return (static_cast<double>(peak) + shift) * wav.rate / kSize;
}

TEST_F(HealingToneTest, TonesAreSeamlessLoopsAtTheirPitch) {
    // 440.5 is the fractional pitch: a loop of an odd number of whole seconds would end half a
    // cycle short. Every pass writes to the same path, so later tones also replace an existing
    // file.
    for (double hz : {432.0, 528.0, 174.0, 963.0, 440.5}) {
        SCOPED_TRACE(hz);
        const fs::path path = m_dir / "tone.wav";
        ASSERT_TRUE(sonavel::core::writeHealingTone(path.string(), hz));
        const Wav wav = readWav(path);
        EXPECT_EQ(wav.rate, 44100);
        EXPECT_EQ(wav.channels, 2);
        EXPECT_EQ(wav.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        const double seconds = static_cast<double>(wav.frames()) / 44100.0;
        EXPECT_GE(seconds, 20.0);
        EXPECT_LE(seconds, 60.0);
        // Fatal, unlike the length checks above, because continuity() and dominantFrequency()
        // would index outside a shorter file.
        ASSERT_GT(wav.frames(), 1u << 17);

        for (int ch = 0; ch < 2; ++ch) {
            const Continuity c = continuity(wav, ch);
            // The limits come from the file itself, since a higher pitch has larger steps between
            // samples. The seam only has to be no rougher than the rest of the tone.
            EXPECT_LE(c.seamStep, c.maxStep) << "channel " << ch;
            EXPECT_LE(c.seamCurve, c.maxCurve) << "channel " << ch;
            // The sound begins from silence, without a step.
            EXPECT_EQ(wav.samples[static_cast<std::size_t>(ch)], 0) << "channel " << ch;
        }

        const int peak = std::abs(
            static_cast<int>(*std::max_element(wav.samples.begin(), wav.samples.end(),
                                               [](short x, short y) { return std::abs(x) < std::abs(y); })));
        // Half of full scale, 16384, is about -6 dB. The limits of -7 and -5 dB correspond to
        // peaks of roughly 14640 and 18430.
        const double peakDb = 20.0 * std::log10(peak / 32768.0);
        EXPECT_GT(peakDb, -7.0);
        EXPECT_LT(peakDb, -5.0);

        EXPECT_NEAR(dominantFrequency(wav), hz, 0.5);
    }
}

TEST_F(HealingToneTest, BadRequestsWriteNothing) {
    const fs::path existing = m_dir / "keep.wav";
    // A good file comes first, so that the rejected requests have something they could damage.
    ASSERT_TRUE(sonavel::core::writeHealingTone(existing.string(), 432.0));
    const auto sizeBefore = fs::file_size(existing);

    struct Case {
        std::string path;
        double hz;
    };
    // The first six cases pair a usable path with a bad frequency, the last three a good frequency
    // with an unusable path, so each refusal has one cause.
    const Case cases[] = {
        {existing.string(), 0.0},
        {existing.string(), -432.0},
        {existing.string(), 19.0},
        {existing.string(), 6001.0},
        {existing.string(), std::numeric_limits<double>::quiet_NaN()},
        {existing.string(), std::numeric_limits<double>::infinity()},
        {"", 432.0},
        {(m_dir / "missing-folder" / "432.wav").string(), 432.0},
        {m_dir.string(), 432.0}, // a folder in the way
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(sonavel::core::writeHealingTone(c.path, c.hz)) << c.path << " " << c.hz;
    }
    EXPECT_EQ(fs::file_size(existing), sizeBefore);
    // Nothing half-written is left behind.
    std::vector<std::string> names;
    // The listing also shows a temporary file or a newly created missing-folder, not just changes
    // to keep.wav.
    for (const auto& entry : fs::directory_iterator(m_dir)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"keep.wav"});
}

} // namespace
