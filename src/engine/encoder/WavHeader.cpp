/*
 * Fills in the 44 header bytes field by field, storing numbers byte by byte so that the result
 * does not depend on the machine's byte order. Both public builders check the format first and
 * differ only in the sizes they pass to build().
 */
#include "engine/encoder/WavHeader.h"

#include <cstring>

namespace sonavel::engine {

namespace {

void putLe16(std::uint8_t* out, std::uint16_t value) {
    out[0] = static_cast<std::uint8_t>(value & 0xFF);
    out[1] = static_cast<std::uint8_t>(value >> 8);
}

} // namespace

// Lowest byte first: 44100 (0x0000AC44) is stored as 44 AC 00 00.
void WavHeader::putLe32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
    }
}

WavHeader::Bytes WavHeader::build(const PcmFormat& format, std::uint32_t riffSize, std::uint32_t dataSize) {
    Bytes h{};
    std::memcpy(&h[0], "RIFF", 4);
    putLe32(&h[kRiffSizeOffset], riffSize);
    std::memcpy(&h[8], "WAVE", 4);
    std::memcpy(&h[12], "fmt ", 4);
    putLe32(&h[16], 16); // size of the format chunk
    putLe16(&h[20], 1);  // integer PCM
    putLe16(&h[22], format.channels);
    putLe32(&h[24], format.rate);
    putLe32(&h[28], static_cast<std::uint32_t>(format.bytesPerSecond()));
    putLe16(&h[32], static_cast<std::uint16_t>(format.blockAlign()));
    putLe16(&h[34], PcmFormat::kBitsPerSample);
    std::memcpy(&h[36], "data", 4);
    putLe32(&h[kDataSizeOffset], dataSize);
    return h;
}

std::optional<WavHeader::Bytes> WavHeader::streaming(const PcmFormat& format) {
    if (!format.isValid()) {
        return std::nullopt;
    }
    return build(format, kUnknownSize, kUnknownSize);
}

std::optional<WavHeader::Bytes> WavHeader::forDataBytes(const PcmFormat& format, std::uint32_t dataBytes) {
    if (!format.isValid() || dataBytes > kMaxDataBytes) {
        return std::nullopt;
    }
    // The RIFF size counts what follows its own field: 44 header bytes less the first 8, plus the
    // data. The limit checked above keeps this sum from wrapping.
    return build(format, dataBytes + 36u, dataBytes);
}

} // namespace sonavel::engine
