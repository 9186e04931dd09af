/*
 * Scores how well a summed spectrum fits each candidate reference and keeps the best fit. A note
 * table is scaled once per reference, then each pitch class is scored from it by reading one
 * spectrum element per octave and weighting it. Both searchCandidates overloads end in the same
 * loop, and pitchClassScore goes through the same scoreClass, so a single score matches what the
 * search computes.
 */
#include "core/tuning/CandidateSearch.h"

#include "core/tuning/NoteTables.h"

#include <cmath>

namespace sonavel::core {

namespace {

constexpr float kFirstCandidate = 424.0f;
constexpr float kLastCandidateBound = 448.0f;
constexpr float kCandidateStep = 0.1f;
constexpr int kPitchClasses = 12;
constexpr int kOctaves = 5;

bool usableBinWidth(float delta) {
    return std::isfinite(delta) && delta > 0.0f;
}

float scoreClass(std::span<const float> summed, const NoteTable& notes, int pitchClass, float delta) {
    float score = 0.0f;
    for (int octave = 0; octave < kOctaves; ++octave) {
        // k runs from 1 (octave 0, class 0) to 60 (octave 4, class 11), so notes[k - 1] stays
        // inside the table, which needs at least 61 entries.
        const auto k = static_cast<std::size_t>(12 * octave + pitchClass + 1);
        const std::int64_t bin = noteBin(notes[k], delta);
        const float weight = noteWeight(notes[k], notes[k - 1], delta);
        const float magnitude = (bin >= 0 && static_cast<std::size_t>(bin) < summed.size())
                                    ? summed[static_cast<std::size_t>(bin)]
                                    : 0.0f;
        score = static_cast<float>(static_cast<double>(score) +
                                   static_cast<double>(weight) * static_cast<double>(magnitude));
    }
    return score;
}

} // namespace

float binWidth(float sampleRate) {
    return static_cast<float>(static_cast<double>(sampleRate) / static_cast<double>(kSpectrumSize));
}

std::vector<float> candidateReferences() {
    std::vector<float> candidates;
    candidates.reserve(kCandidateCount);
    // Floats in this range lie 1/32768 apart, so each addition really moves r by 3277/32768, about
    // 0.100006. After 240 additions r is about 448.0015, past the bound, which is why there are
    // 240 candidates and not 241.
    for (float r = kFirstCandidate; r <= kLastCandidateBound; r += kCandidateStep) {
        candidates.push_back(r);
    }
    return candidates;
}

std::int64_t noteBin(float frequency, float delta) {
    const double quotient = std::floor(static_cast<double>(frequency) / static_cast<double>(delta));
    // Tested before the cast, since converting a NaN or out-of-range double to an integer is
    // undefined. scoreClass counts a note at -1 as 0. With delta 2.6915 (44100 Hz), 440 Hz gives
    // 163.
    if (!std::isfinite(quotient) || quotient < -1.0 || quotient > 1.0e12) {
        return -1;
    }
    return static_cast<std::int64_t>(quotient);
}

float noteWeight(float frequency, float lowerNeighbour, float delta) {
    return static_cast<float>((static_cast<double>(frequency) - static_cast<double>(lowerNeighbour)) /
                              static_cast<double>(delta));
}

float pitchClassScore(std::span<const float> summed, float reference, int pitchClass, float delta) {
    if (!usableBinWidth(delta) || pitchClass < 0 || pitchClass >= kPitchClasses) {
        return 0.0f;
    }
    NoteTable notes{};
    scaleNoteTable(reference, notes);
    return scoreClass(summed, notes, pitchClass, delta);
}

CandidateResult searchCandidates(std::span<const float> summed, float delta) {
    static const std::vector<float> grid = candidateReferences();
    return searchCandidates(summed, delta, grid);
}

CandidateResult searchCandidates(std::span<const float> summed, float delta,
                                 std::span<const float> candidates) {
    CandidateResult result;
    if (!usableBinWidth(delta)) {
        return result;
    }
    NoteTable notes{};
    for (const float reference : candidates) {
        scaleNoteTable(reference, notes);
        for (int pitchClass = 0; pitchClass < kPitchClasses; ++pitchClass) {
            const float score = scoreClass(summed, notes, pitchClass, delta);
            // A NaN score compares false here, so it cannot become the best.
            if (score > result.bestScore) {
                result.bestScore = score;
                result.bestReference = reference;
                result.bestPitchClass = pitchClass;
            }
        }
    }
    return result;
}

} // namespace sonavel::core
