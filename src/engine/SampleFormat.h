#pragma once
// Conversions between the engine's internal float samples and a channel's own sample
// format (16-bit integer or 32-bit float), plus byte/frame arithmetic. Pure functions.

#include <cstddef>
#include <cstdint>

namespace sonavel::engine {

struct SampleFormat {
    std::uint32_t freq = 44100;
    std::uint32_t chans = 2;
    bool isFloat = false;

    std::uint32_t bytesPerSample() const { return isFloat ? 4u : 2u; }
    std::uint32_t bytesPerFrame() const { return chans * bytesPerSample(); }
    std::int64_t framesToBytes(std::int64_t frames) const { return frames * bytesPerFrame(); }
    std::int64_t bytesToFrames(std::int64_t bytes) const { return bytes / bytesPerFrame(); }
};

// Float in [-1, 1) to 16-bit with clipping (1.0 maps to 32767).
std::int16_t floatToInt16(float sample);
// Writes `samples` floats into `out` in the format (16-bit clipped or float copied).
void storeSamples(const float* in, std::size_t samples, bool asFloat, void* out);
// Reads `samples` values of the format from `in` as floats.
void loadSamples(const void* in, std::size_t samples, bool asFloat, float* out);

} // namespace sonavel::engine
