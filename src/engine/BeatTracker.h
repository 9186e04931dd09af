#pragma once
// The tempo of a stretch of music in beats per minute, from aubio's beat tracker: feed it
// mono samples, then read the steady spacing of the beats it found as BPM. One tracker per
// measurement; any one thread.

#include <cstddef>
#include <memory>
#include <vector>

namespace sonavel::engine {

class BeatTracker {
public:
    explicit BeatTracker(unsigned sampleRate);
    ~BeatTracker();
    BeatTracker(const BeatTracker&) = delete;
    BeatTracker& operator=(const BeatTracker&) = delete;

    void feed(const float* mono, std::size_t count);
    // Beats per minute from the steady interval between the beats found (the mean of the
    // intervals near their median); 0 with fewer than four beats (silence, no pulse).
    double bpm() const;
    const std::vector<double>& beatSeconds() const { return m_beats; }

private:
    struct Aubio;
    std::unique_ptr<Aubio> m_aubio;
    std::vector<float> m_pending; // samples short of a whole hop
    std::vector<double> m_beats;
};

// Folds a tempo below `floorBpm` into range by doubling, as a half-time reading of a song is
// usually heard at twice that pace. 0 stays 0.
double doubledIntoRange(double bpm, double floorBpm);

} // namespace sonavel::engine
