// The grain shifter on its own: exact pitch, attacks in place, streaming that does not depend
// on how the input is cut up, and a mid-stream start that draws on the audio before it.
#include "engine/shift/GrainShifter.h"
#include "engine/shift/SincTable.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using sonavel::engine::shift::GrainShifter;
using sonavel::engine::shift::Shifter;
using sonavel::engine::shift::SincTable;
using sonavel::testsupport::centsFrom;
using sonavel::testsupport::largestLeftStep;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::uint32_t kRate = 44100;

// `phaseFrom` shifts the sine by whole frames, so that one buffer can carry on where another
// ended: with 30000, its first sample is the one that follows a 30000-frame buffer begun at 0.
std::vector<float> stereoSine(double hz, std::size_t frames, float amplitude = 0.5f,
                              std::size_t phaseFrom = 0) {
    std::vector<float> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i)
        out[i * 2] = out[i * 2 + 1] =
            amplitude *
            static_cast<float>(std::sin(2.0 * kPi * hz * static_cast<double>(i + phaseFrom) / kRate));
    return out;
}

// Shifts `in` feeding it in blocks of the given sizes (cycled), then silence until the output
// is as long as the input.
std::vector<float> shift(Shifter& shifter, const std::vector<float>& in,
                         std::vector<std::size_t> blocks = {4096}) {
    const std::size_t frames = in.size() / 2;
    std::vector<float> out;
    std::vector<float> silence(4096 * 2, 0.0f);
    std::vector<float> got;
    // Sizes of `in` and `out` count samples, two a frame, while `at` counts frames. The shifter
    // may hold frames back, so the loop runs on output length and feeds silence once the input is
    // used up. `blocks` needs at least one nonzero size, or the input never advances.
    for (std::size_t at = 0, k = 0; out.size() < in.size(); ++k) {
        if (at < frames) {
            const std::size_t n = std::min(blocks[k % blocks.size()], frames - at);
            shifter.put(in.data() + at * 2, n);
            at += n;
        } else {
            shifter.put(silence.data(), 4096);
        }
        // Nothing is put between the two available() calls, so the buffer fits what is asked for.
        // Only the `n` frames really received are copied.
        got.resize(shifter.available() * 2);
        const std::size_t n = shifter.receive(got.data(), shifter.available());
        out.insert(out.end(), got.begin(), got.begin() + static_cast<long>(n * 2));
    }
    // The last round can overshoot. Cutting to the input's length lets callers compare output and
    // input by frame number.
    out.resize(in.size());
    return out;
}

// Frequency of a clean sine in channel `chan` of [from, to).
double sineHz(const std::vector<float>& interleaved, std::size_t from, std::size_t to,
              std::uint32_t rate = kRate, std::size_t chans = 2, std::size_t chan = 0) {
    return sonavel::testsupport::zeroCrossingHz(interleaved, from, to, rate, chans, chan);
}

} // namespace

TEST(SincTable, ReadsASineBetweenItsSamples) {
    const SincTable table(32, 2048, 0.455);
    double worst = 0.0;
    for (const double hz : {100.0, 1000.0, 8000.0, 15000.0}) {
        // The step gives 27 positions between two samples, from 100.0 to about 100.965.
        for (double pos = 100.0; pos < 101.0; pos += 0.0371) {
            const double whole = std::floor(pos);
            const float* taps = table.row(pos - whole);
            double sum = 0.0;
            for (std::size_t t = 0; t < table.taps(); ++t) {
                // The taps straddle the position. With 32 taps and a position of 100.0371, `n`
                // runs from 85 to 116: sixteen samples at or before it and sixteen after. The row
                // is picked by the fraction alone.
                const double n = whole - static_cast<double>(table.taps() / 2) + 1.0 + static_cast<double>(t);
                sum += taps[t] * std::sin(2.0 * kPi * hz * n / kRate);
            }
            worst = std::max(worst, std::fabs(sum - std::sin(2.0 * kPi * hz * pos / kRate)));
        }
    }
    EXPECT_LT(worst, 2e-3); // better than -54 dB everywhere up to 15 kHz
}

TEST(GrainShifter, ToneLandsOnItsTargetWithinAHundredthOfACent) {
    for (const double semitones : {-0.44, -0.32, -0.06, 0.02, 0.17, 0.48, 7.0, -12.0}) {
        const double ratio = std::pow(2.0, semitones / 12.0);
        GrainShifter shifter(ratio, kRate, 2);
        const auto out = shift(shifter, stereoSine(440.0, 6 * kRate));
        // The first and last second are left out, which keeps the start and the change to silence
        // out of the measurement. Four seconds remain to resolve 0.01 cent, about 0.0025 Hz at 440
        // Hz.
        const double hz = sineHz(out, kRate, 5 * kRate);
        EXPECT_NEAR(centsFrom(hz, 440.0 * ratio), 0.0, 0.01) << semitones << " semitones";
    }
}

TEST(GrainShifter, AttackKeepsItsTime) {
    // A soft 220 Hz bed with a sharp 6 kHz burst every 0.3 s.
    const std::size_t frames = 3 * kRate;
    auto in = stereoSine(220.0, frames, 0.2f);
    std::vector<std::size_t> bursts;
    // The margin of 2000 frames leaves room for the whole burst and for the search window around
    // it.
    for (std::size_t at = 10000; at + 2000 < frames; at += 13230) {
        bursts.push_back(at);
        for (std::size_t i = 0; i < 400; ++i) {
            // The burst starts near 0.6 and falls by a factor of e every 80 frames, so after 400
            // frames it has all but died away.
            const float v = 0.6f * std::exp(-static_cast<float>(i) / 80.0f) *
                            static_cast<float>(std::sin(2.0 * kPi * 6000.0 * static_cast<double>(i) / kRate));
            in[(at + i) * 2] += v;
            in[(at + i) * 2 + 1] += v;
        }
    }
    GrainShifter shifter(std::pow(2.0, -0.32 / 12.0), kRate, 2);
    const auto out = shift(shifter, in);
    for (const std::size_t at : bursts) {
        // The first frame around the burst that rises clearly above the bed.
        std::size_t found = 0;
        // The bed peaks at 0.2, so only a burst can cross 0.35. Zero serves as "not found", since
        // the earliest window starts at frame 9600, and it also ends the loop at the first hit.
        for (std::size_t i = at - 400; i < at + 400 && found == 0; ++i)
            if (std::fabs(out[i * 2]) > 0.35f)
                found = i;
        ASSERT_NE(found, 0u) << "burst at " << at << " lost";
        // The casts to signed are needed because an attack may come early, and an unsigned
        // difference would then wrap around.
        EXPECT_LE(std::abs(static_cast<long>(found) - static_cast<long>(at)), 22)
            << "burst at " << at; // 0.5 ms
    }
}

TEST(GrainShifter, OutputDoesNotDependOnHowTheInputIsCut) {
    auto in = stereoSine(330.0, 2 * kRate);
    // `i` runs over samples, not frames, so left and right get different texture and a mix-up of
    // the channels would show.
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] += 0.1f * static_cast<float>(std::sin(0.37 * static_cast<double>(i))); // some texture
    // Each run needs its own shifter, because one that has been fed carries state into the next
    // run.
    GrainShifter whole(std::pow(2.0, 0.48 / 12.0), kRate, 2);
    GrainShifter pieces(std::pow(2.0, 0.48 / 12.0), kRate, 2);
    // 100000 is more than the 88200 frames of input, so everything goes in with a single put. The
    // other run cycles through very uneven sizes, down to one frame.
    const auto a = shift(whole, in, {100000});
    const auto b = shift(pieces, in, {1, 7, 333, 4096, 64, 20000});
    ASSERT_EQ(a.size(), b.size());
    // The comparison is exact, with no tolerance: cutting the input differently may not change
    // even the rounding.
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << "frame " << i / 2;
}

TEST(GrainShifter, MidStreamStartDrawsOnTheAudioBefore) {
    // An octave up reads half a grain behind its start: primed with the audio there, the first
    // output continues the sine smoothly instead of jumping in from silence.
    const std::size_t start = 30000;
    const auto before = stereoSine(440.0, start);
    // The phase offset makes this buffer continue `before` without a break.
    const auto after = stereoSine(440.0, kRate, 0.5f, start);
    GrainShifter shifter(2.0, kRate, 2);
    // Priming comes before the first put, so that the earlier audio is there when the first grain
    // reaches back for it.
    shifter.prime(before.data(), start);
    const auto out = shift(shifter, after);
    const float biggestStep = largestLeftStep(out, 1, 8000);
    // The steepest step of a 0.5 sine at 880 Hz is about 0.063 a frame. With the 10% allowance the
    // limit is about 0.069, which a jump from silence into the sine would exceed unless it
    // happened near a zero crossing.
    EXPECT_LT(biggestStep,
              1.1f * 2.0f * static_cast<float>(kPi * 880.0 * 0.5 / kRate)); // the sine's own slope
}

TEST(Shifter, ShiftsBeyondAnOctaveAlsoLandAndKeepLength) {
    for (const double semitones : {-19.0, 24.0}) {
        const double ratio = std::pow(2.0, semitones / 12.0);
        // These ratios, about 0.33 and 4, lie outside the octave either way, so the shifter comes
        // from makeShifter() and is used through the common interface.
        const auto shifter = sonavel::engine::shift::makeShifter(ratio, kRate, 2);
        const auto in = stereoSine(300.0, 3 * kRate);
        const auto out = shift(*shifter, in);
        ASSERT_EQ(out.size(), in.size());
        // The tolerance is 2 cents, far wider than for the small shifts above: about 1.4 Hz at the
        // 1200 Hz target.
        EXPECT_NEAR(centsFrom(sineHz(out, kRate, 2 * kRate), 300.0 * ratio), 0.0, 2.0)
            << semitones << " semitones";
    }
}

TEST(GrainShifter, AnyRateAndChannelCount) {
    struct Case {
        std::uint32_t rate;
        std::uint32_t chans;
    };
    for (const Case c : {Case{8000, 1}, Case{22050, 1}, Case{48000, 6}, Case{96000, 2}}) {
        const std::size_t frames = 3 * c.rate;
        std::vector<float> in(frames * c.chans);
        for (std::size_t i = 0; i < frames; ++i)
            for (std::uint32_t ch = 0; ch < c.chans; ++ch)
                in[i * c.chans + ch] =
                    0.4f * static_cast<float>(std::sin(2.0 * kPi * 440.0 * static_cast<double>(i) / c.rate));
        const double ratio = std::pow(2.0, -0.32 / 12.0);
        GrainShifter shifter(ratio, c.rate, c.chans);
        std::vector<float> out;
        std::vector<float> got;
        const std::vector<float> silence(1024 * c.chans, 0.0f);
        // shift() assumes stereo, so this test has its own loop. The whole input goes in at once,
        // and silence then pushes out what the shifter still holds.
        shifter.put(in.data(), frames);
        while (out.size() < in.size()) {
            got.resize(shifter.available() * c.chans);
            const std::size_t n = shifter.receive(got.data(), shifter.available());
            out.insert(out.end(), got.begin(), got.begin() + static_cast<long>(n * c.chans));
            shifter.put(silence.data(), 1024);
        }
        // Every channel carries the shifted tone; the last one is measured.
        const double hz = sineHz(out, c.rate / 2, frames - c.rate / 2, c.rate, c.chans, c.chans - 1);
        EXPECT_NEAR(centsFrom(hz, 440.0 * ratio), 0.0, 0.05) << c.rate << " Hz, " << c.chans << " channels";
    }
}
