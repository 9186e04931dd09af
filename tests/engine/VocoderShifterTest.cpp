// The phase-vocoder shifter on its own: exact pitch at every retuning target, attacks kept
// short and in place, the stereo image kept, streaming that does not depend on how the input
// is cut up, and any rate and channel count.
#include "engine/shift/VocoderShifter.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using sonavel::engine::shift::Shifter;
using sonavel::engine::shift::VocoderShifter;
using sonavel::testsupport::centsFrom;
using sonavel::testsupport::zeroCrossingHz;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::uint32_t kRate = 44100;

double ratioOf(double semitones) {
    return std::pow(2.0, semitones / 12.0);
}

// `chans` channels of a sine; channel c is scaled by gains[c % gains.size()].
std::vector<float> sine(double hz, std::size_t frames, std::uint32_t chans = 2, std::uint32_t rate = kRate,
                        std::vector<float> gains = {0.5f}) {
    std::vector<float> out(frames * chans);
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<float>(std::sin(2.0 * kPi * hz * static_cast<double>(i) / rate));
        for (std::uint32_t c = 0; c < chans; ++c)
            out[i * chans + c] = gains[c % gains.size()] * v;
    }
    return out;
}

// Shifts `in` feeding it in blocks of the given sizes (cycled), then silence until the output
// is as long as the input; the output is cut to the input's length.
std::vector<float> shift(Shifter& shifter, const std::vector<float>& in, std::uint32_t chans = 2,
                         std::vector<std::size_t> blocks = {4096}) {
    const std::size_t frames = in.size() / chans;
    std::vector<float> out;
    const std::vector<float> silence(4096 * chans, 0.0f);
    std::vector<float> got;
    for (std::size_t at = 0, k = 0; out.size() < in.size(); ++k) {
        if (at < frames) {
            const std::size_t n = std::min(blocks[k % blocks.size()], frames - at);
            shifter.put(in.data() + at * chans, n);
            at += n;
        } else {
            shifter.put(silence.data(), 4096);
        }
        got.resize(shifter.available() * chans);
        const std::size_t n = shifter.receive(got.data(), shifter.available());
        out.insert(out.end(), got.begin(), got.begin() + static_cast<long>(n * chans));
    }
    out.resize(in.size());
    return out;
}

} // namespace

TEST(VocoderShifter, ToneLandsOnEveryTargetWithinAHundredthOfACent) {
    // The ten retuning targets' offsets from A = 440, in semitones.
    for (const double semitones : {-0.06, 0.48, 0.17, 0.07, -0.32, 0.16, 0.46, 0.02, 0.44, -0.44}) {
        VocoderShifter shifter(ratioOf(semitones), kRate, 2);
        const auto out = shift(shifter, sine(440.0, 6 * kRate));
        const double hz = zeroCrossingHz(out, kRate, 5 * kRate, kRate, 2, 0);
        EXPECT_NEAR(centsFrom(hz, 440.0 * ratioOf(semitones)), 0.0, 0.01) << semitones << " semitones";
    }
}

TEST(VocoderShifter, ClickStaysAShortClickAtItsTime) {
    // Single-sample clicks over a soft 220 Hz bed: each comes out within 2 ms of its time, and
    // most of its energy stays within those 2 ms instead of smearing over the window.
    const std::size_t frames = 4 * kRate;
    auto in = sine(220.0, frames, 2, kRate, {0.1f});
    std::vector<std::size_t> clicks;
    for (std::size_t at = 20000; at + 20000 < frames; at += 30011) {
        clicks.push_back(at);
        in[at * 2] += 0.8f;
        in[at * 2 + 1] += 0.8f;
    }
    VocoderShifter shifter(ratioOf(-0.32), kRate, 2);
    const auto out = shift(shifter, in);
    const auto reach = static_cast<long>(kRate / 500); // 2 ms
    for (const std::size_t at : clicks) {
        // What rises above the bed's level of 0.1 near the click, against what rises around it.
        std::size_t loudest = at;
        double near = 0.0;
        double around = 0.0;
        for (long d = -4000; d <= 4000; ++d) {
            const auto i = static_cast<std::size_t>(static_cast<long>(at) + d);
            const double excess = std::max(0.0, std::fabs(out[i * 2]) - 0.1);
            (std::labs(d) <= reach ? near : around) += excess * excess;
            if (std::fabs(out[i * 2]) > std::fabs(out[loudest * 2]))
                loudest = i;
        }
        EXPECT_LE(std::labs(static_cast<long>(loudest) - static_cast<long>(at)), reach) << "click at " << at;
        EXPECT_GT(near, 4.0 * around) << "click at " << at << " smeared";
    }
}

TEST(VocoderShifter, KeepsLengthAndTimeOfAToneBurst) {
    // A tone switched on and off sharply: it starts and ends where it did, not a window late.
    const std::size_t frames = 3 * kRate;
    std::vector<float> in(frames * 2, 0.0f);
    const std::size_t on = kRate, off = 2 * kRate;
    const auto tone = sine(1000.0, frames);
    std::copy(tone.begin() + static_cast<long>(on * 2), tone.begin() + static_cast<long>(off * 2),
              in.begin() + static_cast<long>(on * 2));
    VocoderShifter shifter(ratioOf(0.48), kRate, 2);
    const auto out = shift(shifter, in);
    ASSERT_EQ(out.size(), in.size());
    const auto level = [&](std::size_t from) {
        double sum = 0.0;
        for (std::size_t i = from; i < from + 441; ++i)
            sum += static_cast<double>(out[i * 2]) * out[i * 2];
        return std::sqrt(sum / 441.0);
    };
    const double full = level(on + kRate / 2);
    EXPECT_GT(full, 0.3);
    EXPECT_LT(level(on - 441 - 88), 0.1 * full);  // silent until 2 ms before the start
    EXPECT_GT(level(on + 88), 0.5 * full);        // on by 2 ms after it
    EXPECT_GT(level(off - 441 - 88), 0.5 * full); // on until 2 ms before the end
    EXPECT_LT(level(off + 88), 0.1 * full);       // and off 2 ms after it
}

TEST(VocoderShifter, KeepsTheStereoImage) {
    // Left and right in opposite phase, right softer: so they stay, sample by sample.
    VocoderShifter shifter(ratioOf(-0.44), kRate, 2);
    auto in = sine(523.25, 2 * kRate, 2, kRate, {0.5f, -0.25f});
    for (std::size_t i = 0; i < in.size(); i += 2)
        in[i] += 0.1f * static_cast<float>(std::sin(2.0 * kPi * 3100.0 * static_cast<double>(i / 2) / kRate));
    const auto out = shift(shifter, in);
    double mismatch = 0.0;
    double energy = 0.0;
    for (std::size_t i = kRate / 2; i < 3 * kRate / 2; ++i) {
        // The right channel is -0.5 times the left's 523 Hz part: left's 3100 Hz part aside,
        // right * -2 follows left's tone.
        energy += static_cast<double>(out[i * 2 + 1]) * out[i * 2 + 1];
        const double otherPhase = out[i * 2 + 1] * -2.0;
        mismatch += (otherPhase - out[i * 2]) * (otherPhase - out[i * 2]);
    }
    // What is left is the left channel's 3100 Hz part, 0.1 in 0.5 (its energy 1/25 of the
    // tone's, that is 4 times the right's): anything more means the image moved.
    EXPECT_LT(mismatch, 0.2 * energy);
}

TEST(VocoderShifter, OutputDoesNotDependOnHowTheInputIsCut) {
    auto in = sine(330.0, 2 * kRate);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] += 0.1f * static_cast<float>(std::sin(0.37 * static_cast<double>(i)));
    VocoderShifter whole(ratioOf(0.48), kRate, 2);
    VocoderShifter pieces(ratioOf(0.48), kRate, 2);
    const auto a = shift(whole, in, 2, {100000});
    const auto b = shift(pieces, in, 2, {1, 7, 333, 4096, 64, 20000});
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << "frame " << i / 2;
}

TEST(VocoderShifter, AnyRateAndChannelCount) {
    struct Case {
        std::uint32_t rate;
        std::uint32_t chans;
    };
    for (const Case c : {Case{8000, 1}, Case{22050, 1}, Case{48000, 6}, Case{96000, 2}}) {
        const double ratio = ratioOf(-0.32);
        VocoderShifter shifter(ratio, c.rate, c.chans);
        const auto out = shift(shifter, sine(440.0, 3 * c.rate, c.chans, c.rate), c.chans);
        // Every channel carries the shifted tone; the last one is measured.
        const double hz = zeroCrossingHz(out, c.rate / 2, 5 * c.rate / 2, c.rate, c.chans, c.chans - 1);
        EXPECT_NEAR(centsFrom(hz, 440.0 * ratio), 0.0, 0.05) << c.rate << " Hz, " << c.chans << " channels";
    }
}
