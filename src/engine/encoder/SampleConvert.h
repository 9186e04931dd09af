#pragma once
// Conversion of float samples to the 16-bit PCM the encoders take. Pure code; any thread.
//
// Samples are scaled by 32768, rounded to the nearest integer (halves to even) and clipped
// to -32768..32767, so +1.0 becomes 32767 and -1.0 becomes -32768; NaN becomes 0. No dither
// is added: the output goes to an MP3 encoder whose own quantisation noise lies far above
// the 16-bit step, and an exact, repeatable conversion keeps round trips testable.

#include <cstddef>
#include <cstdint>

namespace sonavel::engine {

class SampleConvert {
public:
    static std::int16_t floatToInt16(float sample);
    // Converts `count` samples; `in` and `out` must not overlap.
    static void floatToInt16(const float* in, std::int16_t* out, std::size_t count);
    // Puts `count` native samples into little-endian byte order in place (nothing to do on
    // little-endian machines), ready to be written to a WAV stream.
    static void toLittleEndian(std::int16_t* samples, std::size_t count);
};

} // namespace sonavel::engine
