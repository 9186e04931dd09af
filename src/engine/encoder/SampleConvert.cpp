#include "engine/encoder/SampleConvert.h"

#include <bit>
#include <cmath>

namespace sonavel::engine {

std::int16_t SampleConvert::floatToInt16(float sample) {
    // Clip before rounding so that huge values and infinities never reach the integer cast;
    // NaN fails both comparisons and is caught first.
    if (std::isnan(sample)) {
        return 0;
    }
    const float scaled = sample * 32768.0f;
    if (scaled >= 32767.0f) {
        return 32767;
    }
    if (scaled <= -32768.0f) {
        return -32768;
    }
    return static_cast<std::int16_t>(std::lrint(scaled)); // to nearest, ties to even
}

void SampleConvert::floatToInt16(const float* in, std::int16_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = floatToInt16(in[i]);
    }
}

void SampleConvert::toLittleEndian(std::int16_t* samples, std::size_t count) {
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < count; ++i) {
            const auto u = static_cast<std::uint16_t>(samples[i]);
            samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
        }
    } else {
        (void)samples;
        (void)count;
    }
}

} // namespace sonavel::engine
