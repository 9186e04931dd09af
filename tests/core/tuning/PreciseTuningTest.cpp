#include "core/tuning/PreciseTuning.h"

#include "TuningSignals.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>

namespace sonavel::core {
namespace {

using namespace tuningtest;

// Feeds the signal in the 32768-frame pieces the file measurement hands on.
std::optional<PreciseTuningReading> readTuning(const TestSignal& signal) {
    PreciseTuning estimator(signal.rate);
    const std::size_t piece = 32768;
    for (std::size_t first = 0; first < signal.frames(); first += piece) {
        const std::size_t frames = std::min(piece, signal.frames() - first);
        estimator.addSamples(signal.samples.data() + first * static_cast<std::size_t>(signal.channels),
                             frames, static_cast<std::uint32_t>(signal.channels));
    }
    return estimator.reading();
}

const std::vector<int> kSingleNote = {0};
// A spread chord: A-major over three octaves with a C-sharp minor colour on top.
const std::vector<int> kChord = {-24, -20, -17, -12, -5, 0, 4, 7, 11, 16};

struct ToneCase {
    const char* name;
    std::vector<int> notes;
    ToneOptions options;
    double toleranceCents;
};

ToneOptions with(int rate, int channels) {
    ToneOptions options;
    options.rate = rate;
    options.channels = channels;
    return options;
}

ToneOptions inharmonic() {
    ToneOptions options;
    options.inharmonicity = 0.05;
    return options;
}

ToneOptions vibrato() {
    ToneOptions options;
    options.vibratoCents = 30.0;
    options.vibratoHz = 6.0;
    options.seconds = 8.0;
    return options;
}

ToneOptions withDrums(int rate, int channels) {
    ToneOptions options = with(rate, channels);
    options.drums = true;
    options.drumsAboveDb = 6.0;
    options.seconds = 10.0;
    return options;
}

ToneOptions vibratoUnderDrums() {
    ToneOptions options = withDrums(44100, 1);
    options.vibratoCents = 30.0;
    options.vibratoHz = 6.0;
    return options;
}

class PreciseTones : public ::testing::TestWithParam<ToneCase> {};

// Every case at tunings across 415..466 Hz: the reading names A4 within the semitone around 440,
// so a tuning a semitone away reads like 440 and the error is taken round the semitone.
TEST_P(PreciseTones, ReadTheirTuningAcross415To466) {
    const ToneCase& c = GetParam();
    for (const double a4 : {415.3, 424.0, 427.0, 432.0, 436.7, 440.0, 444.0, 448.9, 457.1, 466.0}) {
        const std::optional<PreciseTuningReading> reading = readTuning(harmonicNotes(a4, c.notes, c.options));
        ASSERT_TRUE(reading.has_value()) << a4;
        EXPECT_LE(circularCents(reading->centsFrom440, foldedCentsFrom440(a4)), c.toleranceCents)
            << a4 << " read as " << reading->a4;
        EXPECT_NEAR(reading->a4, 440.0 * std::exp2(reading->centsFrom440 / 1200.0), 1e-9);
        EXPECT_GE(reading->centsFrom440, -50.0);
        EXPECT_LT(reading->centsFrom440, 50.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Synthetic, PreciseTones,
    ::testing::Values(ToneCase{"harmonicTone", kSingleNote, with(44100, 1), 0.1},
                      ToneCase{"harmonicChord", kChord, with(44100, 2), 0.1},
                      ToneCase{"chordAt48kMono", kChord, with(48000, 1), 0.1},
                      ToneCase{"chordAt48kStereo", kChord, with(48000, 2), 0.1},
                      ToneCase{"inharmonicTone", kSingleNote, inharmonic(), 0.1},
                      ToneCase{"inharmonicChord", kChord, inharmonic(), 0.3},
                      ToneCase{"vibratoChord", kChord, vibrato(), 0.4},
                      ToneCase{"chordUnderDrums", kChord, withDrums(44100, 2), 0.4},
                      ToneCase{"vibratoChordUnderDrums", kChord, vibratoUnderDrums(), 1.0},
                      ToneCase{"toneUnderDrumsAt48kMono", kSingleNote, withDrums(48000, 1), 0.3}),
    [](const ::testing::TestParamInfo<ToneCase>& param) { return std::string(param.param.name); });

// Sums two signals of one rate and layout, each at half level.
TestSignal mixed(const TestSignal& a, const TestSignal& b) {
    TestSignal sum = a;
    for (std::size_t i = 0; i < sum.samples.size() && i < b.samples.size(); ++i) {
        sum.samples[i] = 0.5f * (sum.samples[i] + b.samples[i]);
    }
    return sum;
}

// A drone (a held fifth, the same partials in every frame) under a line with +-30 cent
// vibrato: the steady drone must not be pulled off by the line, nor the line blur it.
TEST(PreciseTuning, ADroneUnderAVibratoLineReadsItsTuning) {
    ToneOptions steady;
    steady.seconds = 6.0;
    ToneOptions wobbly = steady;
    wobbly.vibratoCents = 30.0;
    for (const double a4 : {424.0, 432.0, 440.0, 448.9}) {
        const auto reading =
            readTuning(mixed(harmonicNotes(a4, {-24, -17}, steady), harmonicNotes(a4, {3}, wobbly)));
        ASSERT_TRUE(reading.has_value()) << a4;
        EXPECT_LE(circularCents(reading->centsFrom440, foldedCentsFrom440(a4)), 0.1)
            << a4 << " read as " << reading->a4;
    }
}

// A drone on the lowest C of a song tuned below 440 (C2, 62-65 Hz), alone: its overtones are
// overtones of it and do not vote, so it must vote itself.
TEST(PreciseTuning, ADroneOnLowCReadsItsTuning) {
    ToneOptions steady;
    steady.seconds = 6.0;
    for (const double a4 : {415.3, 424.0, 432.0, 436.7}) {
        const auto reading = readTuning(harmonicNotes(a4, {-33}, steady));
        ASSERT_TRUE(reading.has_value()) << a4;
        EXPECT_LE(circularCents(reading->centsFrom440, foldedCentsFrom440(a4)), 0.1)
            << a4 << " read as " << reading->a4;
    }
}

// A detuned ensemble: the same chord twice, a few cents either side of the tuning. It reads near
// the centre, not on one of the halves. The halves' fundamentals beat, so their steady third
// partials (2 cents sharp) must not vote in their place: at 8 cents that read 4 cents off.
TEST(PreciseTuning, ADetunedEnsembleReadsNearItsCentre) {
    ToneOptions options;
    options.seconds = 6.0;
    const std::vector<int> chord = {-24, -20, -17, -12, -5, 0, 4, 7};
    for (const auto& [spread, tolerance] : {std::pair{6.0, 1.0}, std::pair{8.0, 1.2}}) {
        for (const double a4 : {424.0, 432.0, 436.7, 440.0}) {
            const auto reading =
                readTuning(mixed(harmonicNotes(a4 * std::exp2(spread / 1200.0), chord, options),
                                 harmonicNotes(a4 * std::exp2(-spread / 1200.0), chord, options)));
            ASSERT_TRUE(reading.has_value()) << a4;
            EXPECT_LE(circularCents(reading->centsFrom440, foldedCentsFrom440(a4)), tolerance)
                << "+-" << spread << " c round " << a4 << " read as " << reading->a4;
        }
    }
}

TEST(PreciseTuning, SilenceNoiseAndDrumsAloneGiveNoReading) {
    EXPECT_FALSE(readTuning(TestSignal{44100, 2, std::vector<float>(2 * 44100 * 5, 0.0f)}).has_value());
    EXPECT_FALSE(readTuning(whiteNoise(10.0, 44100, 2, 0.2)).has_value());
    EXPECT_FALSE(readTuning(whiteNoise(10.0, 48000, 1, 0.01)).has_value());
    EXPECT_FALSE(readTuning(drumLoop(10.0, 44100, 1)).has_value());
    EXPECT_FALSE(readTuning(TestSignal{44100, 1, {}}).has_value());
}

TEST(PreciseTuning, ASilentLeadInChangesNothing) {
    const TestSignal music = harmonicNotes(436.2, kChord, with(44100, 2));
    TestSignal song{44100, 2, std::vector<float>(2 * 44100 * 20, 0.0f)};
    song.samples.insert(song.samples.end(), music.samples.begin(), music.samples.end());
    const auto reading = readTuning(song);
    ASSERT_TRUE(reading.has_value());
    EXPECT_LE(circularCents(reading->centsFrom440, foldedCentsFrom440(436.2)), 0.1) << reading->a4;
}

TEST(PreciseTuning, TheSpeedOfFeedingDoesNotMatter) {
    const TestSignal music = harmonicNotes(443.4, kChord, with(44100, 2));
    PreciseTuning whole(44100);
    whole.addSamples(music.samples.data(), music.frames(), 2);
    PreciseTuning pieces(44100);
    for (std::size_t first = 0; first < music.frames(); first += 1000) {
        pieces.addSamples(music.samples.data() + 2 * first,
                          std::min<std::size_t>(1000, music.frames() - first), 2);
    }
    ASSERT_TRUE(whole.reading().has_value());
    ASSERT_TRUE(pieces.reading().has_value());
    EXPECT_DOUBLE_EQ(whole.reading()->a4, pieces.reading()->a4);
}

} // namespace
} // namespace sonavel::core
