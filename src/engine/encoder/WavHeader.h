#pragma once
// The 44-byte RIFF/WAVE header in front of 16-bit PCM: for a stream of unknown length
// (what is piped into an external encoder) or for a known number of data bytes (a finished
// file). Pure value code; any thread.

#include "engine/encoder/PcmFormat.h"

#include <array>
#include <cstdint>
#include <optional>

namespace sonavel::engine {

class WavHeader {
public:
    static constexpr std::size_t kSize = 44;
    // Both size fields of a stream whose length is not known yet. Encoders reading a pipe
    // (lame among them) then read the data until the end of their input.
    static constexpr std::uint32_t kUnknownSize = 0xFFFFFFFFu;
    // The largest data size a header can state: the RIFF size field holds data + 36.
    static constexpr std::uint32_t kMaxDataBytes = 0xFFFFFFFFu - 36u;

    using Bytes = std::array<std::uint8_t, kSize>;

    // Header for a stream of unknown length; nullopt for a format no header can describe.
    static std::optional<Bytes> streaming(const PcmFormat& format);
    // Header for `dataBytes` bytes of samples; nullopt for an invalid format or a size
    // above kMaxDataBytes.
    static std::optional<Bytes> forDataBytes(const PcmFormat& format, std::uint32_t dataBytes);

    // Offsets of the two size fields, for writers that patch them once the length is known.
    static constexpr std::size_t kRiffSizeOffset = 4;
    static constexpr std::size_t kDataSizeOffset = 40;

    // Stores `value` little-endian at `out[0..3]`.
    static void putLe32(std::uint8_t* out, std::uint32_t value);

private:
    static Bytes build(const PcmFormat& format, std::uint32_t riffSize, std::uint32_t dataSize);
};

} // namespace sonavel::engine
