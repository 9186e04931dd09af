#pragma once

#include "core/tuning/FramePeakFinder.h"
#include "core/tuning/TuningCircle.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace sonavel::core {

// A precise reading of a song's reference tuning: A4 in hertz, within the semitone around 440
// (a song tuned a semitone away reads like 440), and its offset from 440 in cents.
struct PreciseTuningReading {
    double a4 = 440.0;
    double centsFrom440 = 0.0;
};

// The accurate tuning estimator, independent of the candidate search that gives the window's
// verdict: overlapping long frames of the mono mix, their partials (reassigned peak
// frequencies), of those the steady note fundamentals, and their offsets from the 440 grid
// gathered on a circle. Samples arrive in pieces of any size (it keeps only one frame of
// them); the owner feeds it on one thread and then asks for the reading.
class PreciseTuning {
public:
    explicit PreciseTuning(double sampleRate);

    // `frames` frames of `chans` interleaved channels.
    void addSamples(const float* interleaved, std::size_t frames, std::uint32_t chans);

    // The reading of everything added so far; nullopt when no tuning can be read (silence,
    // noise, too little music).
    std::optional<PreciseTuningReading> reading() const;

    // Frame length for a sample rate: about a third of a second, a power of two.
    static std::size_t frameSizeFor(double sampleRate);

private:
    void analyseFrame(const float* frame);

    FramePeakFinder m_finder;
    std::size_t m_hop;
    std::vector<float> m_mono;
    std::size_t m_start = 0;
    TuningCircle m_circle;
};

} // namespace sonavel::core
