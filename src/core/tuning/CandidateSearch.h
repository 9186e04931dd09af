#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sonavel::core {

// The candidate search over a summed magnitude spectrum: for each candidate reference from
// 424.0 upwards in float steps of 0.1, the best of the twelve pitch classes (five octaves each,
// weighted by the width of the semitone below the note) is scored; the highest score wins.
// Pure functions over their arguments; safe on any thread. Quotients and products are
// evaluated in double and rounded once to float where a float result is stored.

// Elements of the summed spectrum: the 16384 magnitudes of a 32768-point transform plus one
// element that stays 0. Its size is also the divisor of the bin width.
inline constexpr std::size_t kSpectrumSize = 16385;
inline constexpr std::size_t kCandidateCount = 240;
inline constexpr float kDefaultReference = 440.0f;

// Delta = float(sampleRate / 16385): hertz per element as the search looks notes up.
float binWidth(float sampleRate);

// The 240 candidate references: 424.0, then repeatedly the float nearest to r + 0.1f while r <= 448.
std::vector<float> candidateReferences();

// Element of the summed spectrum where a note of `frequency` is looked up: floor(frequency / delta).
std::int64_t noteBin(float frequency, float delta);

// Weight of a note: float((frequency - lowerNeighbour) / delta), the semitone below it in elements.
float noteWeight(float frequency, float lowerNeighbour, float delta);

struct CandidateResult {
    float bestReference = kDefaultReference; // 440 when no score beat 0
    float bestScore = 0.0f;
    int bestPitchClass = -1; // 0..11, -1 when no score beat 0
};

// Score of pitch class `pitchClass` (0..11) for candidate `reference`. Elements past the end of
// `summed` count as 0 (they lie above half the sample rate).
float pitchClassScore(std::span<const float> summed, float reference, int pitchClass, float delta);

// Runs the whole search. An equal score never replaces the best one, so ties go to the lowest
// candidate and, within it, the lowest pitch class. A bin width that is not a positive finite
// number (no usable sample rate) gives the default 440.
CandidateResult searchCandidates(std::span<const float> summed, float delta);

// The same search over an explicit list of candidates, taken in the order given.
CandidateResult searchCandidates(std::span<const float> summed, float delta,
                                 std::span<const float> candidates);

} // namespace sonavel::core
