#pragma once
// The sample layout the encoder pieces write: interleaved 16-bit little-endian PCM.

#include <cstdint>

namespace sonavel::engine {

struct PcmFormat {
    std::uint32_t rate = 44100; // frames per second
    std::uint16_t channels = 2; // interleaved channels per frame

    static constexpr std::uint16_t kBitsPerSample = 16;
    static constexpr std::uint16_t kBytesPerSample = kBitsPerSample / 8;

    std::uint32_t blockAlign() const { return std::uint32_t{channels} * kBytesPerSample; }
    std::uint64_t bytesPerSecond() const { return std::uint64_t{rate} * blockAlign(); }
    // A format a WAV header can describe: at least one channel, a rate above 0, and a byte
    // rate and block size that fit the header's fields.
    bool isValid() const {
        return rate > 0 && channels > 0 && blockAlign() <= 0xFFFF && bytesPerSecond() <= 0xFFFFFFFFu;
    }
};

} // namespace sonavel::engine
