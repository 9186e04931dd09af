#pragma once
// A streaming pitch shifter that keeps length and timing: output frame n corresponds to input
// frame n. Input goes in as interleaved float frames; output comes out the same way once the
// shifter has seen enough input ahead of it. Not thread-safe; one owner.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace sonavel::engine::shift {

class Shifter {
public:
    virtual ~Shifter() = default;
    // Before the first put(): the audio just before the start, so that the first output can
    // draw on it instead of silence (a shifter that starts mid-stream). Optional.
    virtual void prime(const float* interleaved, std::size_t frames) {
        (void)interleaved;
        (void)frames;
    }
    virtual void put(const float* interleaved, std::size_t frames) = 0;
    // Frames that receive() can hand out now.
    virtual std::size_t available() const = 0;
    virtual std::size_t receive(float* interleaved, std::size_t maxFrames) = 0;
    // The step in which output becomes available, one burst at a time (for callers that even
    // out bursts).
    virtual std::size_t maxBurstFrames() const = 0;
};

// The shifter for `ratio` (output frequency / input frequency): our phase vocoder within a
// semitone (retuning), our resampling grain shifter for larger shifts within an octave,
// SoundTouch beyond.
std::unique_ptr<Shifter> makeShifter(double ratio, std::uint32_t sampleRate, std::uint32_t channels);

} // namespace sonavel::engine::shift
