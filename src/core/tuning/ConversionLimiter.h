#pragma once
// A gentle peak limiter for the conversion: the pitch shifter can push a loud master's peaks
// past full scale, which the 16-bit encoder input would clip. Blocks whose peaks stay below
// the ceiling pass untouched (the usual case); otherwise the gain dips smoothly just before
// each over (looking ahead within the block) and recovers with a 20 ms time constant, so no sample exceeds
// the ceiling and the song is never turned down as a whole. Adds no delay. Runs as a DSP on
// the processed stream, on the thread that pulls it; one instance per stream.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sonavel::core {

class ConversionLimiter {
public:
    static constexpr float kCeiling = 32700.0f / 32768.0f; // just below the 16-bit full scale

    explicit ConversionLimiter(std::uint32_t rate);
    // Limits `frames` interleaved frames of `chans` channels in place.
    void process(float* samples, std::uint32_t frames, std::uint32_t chans);
    // Frames whose gain was below 1 so far (for benches and tests).
    std::uint64_t limitedFrames() const { return m_limitedFrames; }

private:
    float m_gain = 1.0f;  // gain at the end of the last block
    float m_release;      // per-frame recovery factor towards 1
    std::size_t m_attack; // frames over which the gain dips before an over
    std::vector<float> m_need;
    std::uint64_t m_limitedFrames = 0;
};

} // namespace sonavel::core
