/*
 * Pins down the arithmetic that finds a reference pitch in a summed spectrum. A candidate
 * reference scales the note table, noteBin turns a note into a spectrum index, pitchClassScore
 * weighs the magnitudes found there, and searchCandidates keeps the best score above zero. Many
 * checks compare floats exactly, so a change in the order of operations or in rounding can break
 * them. The spectra are built by hand, from silence and single spikes up to a chord.
 */
#include "core/tuning/CandidateSearch.h"
#include "core/tuning/NoteTables.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace sonavel::core {
namespace {

TEST(NoteTables, BaseTableRunsFromE2ToFSharp7WithA4At440) {
    const NoteTable& base = baseNoteTable();
    EXPECT_NEAR(base[0], 82.4069f, 1e-3f);    // E2, key 20
    EXPECT_EQ(base[29], 440.0f);              // A4, key 49
    EXPECT_EQ(base[41], 880.0f);              // A5
    EXPECT_NEAR(base[62], 2959.9553f, 1e-3f); // F#7, key 82
    for (std::size_t k = 1; k < kNoteCount; ++k) {
        EXPECT_LT(base[k - 1], base[k]) << "k = " << k;
    }
}

TEST(NoteTables, ScaledTableIsRoundedOnceFromDouble) {
    NoteTable scaled{};
    const float reference = 432.00049f;
    scaleNoteTable(reference, scaled);
    const NoteTable& base = baseNoteTable();
    for (std::size_t k = 0; k < kNoteCount; ++k) {
        // The product is formed in double and rounded to float once at the end; scaling in float
        // would round more than once and could miss these exact matches. At k = 29 the base is
        // 440, so the result is the reference itself.
        const auto expected = static_cast<float>(double(reference) * double(base[k]) / 440.0);
        EXPECT_EQ(scaled[k], expected) << "k = " << k;
    }
}

TEST(CandidateSearch, GridHas240FloatStepsFrom424AndNever448) {
    const std::vector<float> grid = candidateReferences();
    ASSERT_EQ(grid.size(), kCandidateCount);
    EXPECT_EQ(grid.front(), 424.0f);
    // Repeated addition of 0.1f carries its rounding along: step 80 is 432.00048828125, where 424
    // + 80 * 0.1 would give 432. No grid value is exactly 440, so a result of exactly 440.0f marks
    // the fallback.
    EXPECT_EQ(grid[80], 432.00048828125f);
    EXPECT_EQ(grid[160], 440.0009765625f);
    EXPECT_EQ(grid[159], 439.90097045898438f);
    EXPECT_EQ(grid.back(), 447.90145874023438f);
    for (std::size_t i = 1; i < grid.size(); ++i) {
        EXPECT_EQ(grid[i], grid[i - 1] + 0.1f) << "i = " << i;
        EXPECT_LT(grid[i], 448.0f);
    }
}

TEST(CandidateSearch, BinWidthDividesByTheElementCount) {
    const float delta = binWidth(44100.0f);
    EXPECT_FLOAT_EQ(delta, 2.6914861f);
    EXPECT_EQ(delta, 44100.0f / 16385.0f);
    // 880 / 2.6914861 is 326.96, and the fraction is cut off, not rounded. In a 32768-point
    // transform at 44100 Hz element 326 lies at about 438.7 Hz, hence the half.
    EXPECT_EQ(noteBin(880.0f, delta), 326); // looked up at half its frequency
    EXPECT_EQ(noteBin(440.0f, binWidth(48000.0f)), 150);
}

TEST(CandidateSearch, WeightIsTheSemitoneBelowInBins) {
    const float delta = binWidth(44100.0f);
    const NoteTable& base = baseNoteTable();
    const float weight = noteWeight(base[29], base[28], delta);
    EXPECT_NEAR(weight, (440.0 - 415.3047) / 2.6914861, 1e-4);
}

TEST(CandidateSearch, EmptySpectrumGives440AsNoScoreBeatsZero) {
    const std::vector<float> summed(kSpectrumSize, 0.0f);
    const CandidateResult result = searchCandidates(summed, binWidth(44100.0f));
    EXPECT_EQ(result.bestReference, 440.0f);
    EXPECT_EQ(result.bestScore, 0.0f);
    // A class of -1 means that nothing scored; a score must be above zero, not equal to it, to
    // replace the starting values.
    EXPECT_EQ(result.bestPitchClass, -1);
}

TEST(CandidateSearch, UnusableBinWidthGives440) {
    // Every magnitude is 1, so the fallback here comes from the bin width and not from silence.
    const std::vector<float> summed(kSpectrumSize, 1.0f);
    for (float delta : {0.0f, -1.0f, std::nanf(""), INFINITY}) {
        EXPECT_EQ(searchCandidates(summed, delta).bestReference, 440.0f) << delta;
    }
}

TEST(CandidateSearch, BinsPastTheSpectrumCountAsZero) {
    // At 50 Hz every note lies above the spectrum's last element; at 1000 Hz the upper ones do.
    const std::vector<float> summed(kSpectrumSize, 1.0f);
    const float delta = binWidth(50.0f);
    EXPECT_GT(noteBin(80.0f, delta), static_cast<std::int64_t>(kSpectrumSize));
    EXPECT_EQ(searchCandidates(summed, delta).bestReference, 440.0f);
    const CandidateResult partly = searchCandidates(summed, binWidth(1000.0f));
    EXPECT_GT(partly.bestScore, 0.0f);
    EXPECT_LT(partly.bestScore, INFINITY);
}

// Energy at the element where note k of candidate r is looked up.
std::vector<float> spikeAtNote(float reference, std::size_t k, float delta) {
    NoteTable notes{};
    scaleNoteTable(reference, notes);
    std::vector<float> summed(kSpectrumSize, 0.0f);
    // The index is not checked here, so callers must pick a note inside the spectrum. The lone 1
    // makes the note's score equal its weight.
    summed[static_cast<std::size_t>(noteBin(notes[k], delta))] = 1.0f;
    return summed;
}

TEST(CandidateSearch, ScoreIsWeightTimesSummedMagnitude) {
    const float delta = binWidth(44100.0f);
    const float reference = 440.0009765625f;
    // Position 29 is 4 + 1 + 2 * 12: class c starts at k = c + 1 and comes back every 12 notes.
    const std::vector<float> summed = spikeAtNote(reference, 29, delta); // A4: class 4, octave 2
    NoteTable notes{};
    scaleNoteTable(reference, notes);
    EXPECT_EQ(pitchClassScore(summed, reference, 4, delta), noteWeight(notes[29], notes[28], delta));
    EXPECT_EQ(pitchClassScore(summed, reference, 5, delta), 0.0f);
}

TEST(CandidateSearch, EqualScoresKeepTheLowerPitchClass) {
    // Two classes of one candidate with the same score: the first one found stays.
    const float delta = binWidth(44100.0f);
    const float reference = 424.0f;
    NoteTable notes{};
    scaleNoteTable(reference, notes);
    std::vector<float> summed(kSpectrumSize, 0.0f);
    // Classes 3 and 7 at their lowest octave (k = 4 and 8): magnitudes chosen so the products match.
    const float weight3 = noteWeight(notes[4], notes[3], delta);
    const float weight7 = noteWeight(notes[8], notes[7], delta);
    // Each spike carries the other class's weight, so both products have the same two factors and
    // match to the last bit.
    summed[static_cast<std::size_t>(noteBin(notes[4], delta))] = weight7;
    summed[static_cast<std::size_t>(noteBin(notes[8], delta))] = weight3;
    ASSERT_EQ(pitchClassScore(summed, reference, 3, delta), pitchClassScore(summed, reference, 7, delta));
    // Two scores of zero would also be equal, but they would not test a tie between found classes.
    ASSERT_GT(pitchClassScore(summed, reference, 3, delta), 0.0f);
    const float only[] = {reference};
    const CandidateResult result = searchCandidates(summed, delta, only);
    EXPECT_EQ(result.bestPitchClass, 3);
    EXPECT_EQ(result.bestReference, reference);
}

// A summed spectrum as a windowed transform would show partials: a peak spread over the
// neighbouring elements around each partial's exact position.
std::vector<float> chordSpectrum(double reference, float sampleRate) {
    std::vector<float> summed(kSpectrumSize, 0.0f);
    const double hzPerElement = sampleRate / 32768.0;
    for (int semitones : {-24, -20, -17, -12, -8, -5, 0, 4, 7, 12}) {
        const double position = reference * std::pow(2.0, semitones / 12.0) / hzPerElement;
        const auto centre = static_cast<int>(std::lround(position));
        for (int b = centre - 3; b <= centre + 3; ++b) {
            const double distance = std::abs(b - position);
            if (b >= 0 && distance < 2.0) {
                // For 440 Hz at 44100 the position is 326.94, so elements 325 to 328 get about 3,
                // 53, 97 and 47. A peak reaches less than two elements from its position, so three
                // on each side of the centre suffice.
                summed[static_cast<std::size_t>(b)] += static_cast<float>(100.0 * (1.0 - distance / 2.0));
            }
        }
    }
    return summed;
}

// The accepted range runs from one hertz below the tuning to two above, low included and high not.
// Since noteBin cuts off fractions, the strongest element of a 440 Hz partial at 44100, 327, is
// reached only from a reference of about 440.06 up.
struct ChordCase {
    double tunedTo;
    float sampleRate;
    float low;
    float high;
};

class ChordSpectra : public ::testing::TestWithParam<ChordCase> {};

TEST_P(ChordSpectra, BestReferenceLiesNearTheTuning) {
    const ChordCase& c = GetParam();
    const CandidateResult result =
        searchCandidates(chordSpectrum(c.tunedTo, c.sampleRate), binWidth(c.sampleRate));
    EXPECT_GE(result.bestReference, c.low);
    EXPECT_LT(result.bestReference, c.high);
}

INSTANTIATE_TEST_SUITE_P(Tunings, ChordSpectra,
                         ::testing::Values(ChordCase{432.0, 44100.0f, 431.0f, 434.0f},
                                           ChordCase{440.0, 44100.0f, 439.0f, 442.0f},
                                           ChordCase{432.0, 48000.0f, 431.0f, 434.0f},
                                           ChordCase{440.0, 22050.0f, 439.0f, 442.0f},
                                           ChordCase{426.0, 44100.0f, 425.0f, 428.0f}));

} // namespace
} // namespace sonavel::core
