/*
 * Converts samples between float and 16-bit in both directions, or copies them unchanged when the
 * format is already float; only the 16-bit store path rounds and clips.
 */
#include "engine/SampleFormat.h"

#include <cmath>
#include <cstring>

namespace sonavel::engine {

std::int16_t floatToInt16(float sample) {
    const float scaled = std::nearbyint(sample * 32768.0f);
    // The negated test also catches NaN, which becomes 0 instead of reaching the cast. 1.0 scales
    // to 32768 and is held at 32767.
    if (!(scaled < 32767.0f))
        return std::isnan(scaled) ? 0 : 32767;
    if (scaled < -32768.0f)
        return -32768;
    return static_cast<std::int16_t>(scaled);
}

void storeSamples(const float* in, std::size_t samples, bool asFloat, void* out) {
    if (asFloat) {
        std::memcpy(out, in, samples * sizeof(float));
        return;
    }
    // Byte-wise stores: the caller's buffer need not be aligned for 16-bit values.
    auto* dst = static_cast<unsigned char*>(out);
    for (std::size_t i = 0; i < samples; ++i) {
        const std::int16_t v = floatToInt16(in[i]);
        std::memcpy(dst + i * sizeof v, &v, sizeof v);
    }
}

void loadSamples(const void* in, std::size_t samples, bool asFloat, float* out) {
    if (asFloat) {
        std::memcpy(out, in, samples * sizeof(float));
        return;
    }
    const auto* src = static_cast<const unsigned char*>(in);
    for (std::size_t i = 0; i < samples; ++i) {
        std::int16_t v = 0;
        std::memcpy(&v, src + i * sizeof v, sizeof v);
        // Dividing by the same 32768 that storing multiplies by brings each 16-bit value back
        // unchanged on a round trip.
        out[i] = static_cast<float>(v) / 32768.0f;
    }
}

} // namespace sonavel::engine
