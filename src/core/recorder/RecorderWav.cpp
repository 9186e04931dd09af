/*
 * Lays out the header byte by byte, so the numbers are little-endian on every machine.
 */
#include "core/recorder/RecorderWav.h"

#include <cstring>

namespace sonavel::core {

namespace {
void putLe32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void putLe16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}
} // namespace

RecorderWavHeader recorderWavHeader(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    RecorderWavHeader h{};
    // Bytes per sample frame: 2 channels of 16 bits give 4, and at 44100 Hz the byte rate below is
    // 176400.
    const auto block = static_cast<std::uint16_t>(channels * bits / 8);
    std::memcpy(h.data(), "RIFF", 4);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    // Length of the format fields, which fill offsets 20 to 35.
    putLe32(h.data() + 16, 16);
    putLe16(h.data() + 20, 1); // PCM
    putLe16(h.data() + 22, channels);
    putLe32(h.data() + 24, rate);
    putLe32(h.data() + 28, rate * block);
    putLe16(h.data() + 32, block);
    putLe16(h.data() + 34, bits);
    std::memcpy(h.data() + 36, "data", 4);
    return h;
}

void setRecorderWavSizes(std::uint8_t* header, std::uint32_t fileBytes) {
    // A file of 1044 bytes gets 1036 and 1000; below 44 the subtraction would wrap.
    putLe32(header + 4, fileBytes - 8);
    putLe32(header + 40, fileBytes - static_cast<std::uint32_t>(kRecorderWavHeaderBytes));
}

} // namespace sonavel::core
