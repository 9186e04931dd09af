#pragma once
// The colour palette and the 40-byte bitmap information header of the waveform raster
// (368 x 140 pixels, 8 bits, 256 colours). Built once at start-up; pure data, any thread.

#include <array>
#include <cstdint>

namespace sonavel::core {

struct PaletteEntry {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

using PaletteTable = std::array<PaletteEntry, 256>;

// Green through red in entries 1..127, then black-blue, blue, magenta, yellow to white.
PaletteTable spectrumPalette();

struct BitmapInfoHeader {
    std::uint32_t size = 40;
    std::int32_t width = 368;
    std::int32_t height = 140;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 8;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t clrUsed = 256;
    std::uint32_t clrImportant = 256;
};

inline constexpr BitmapInfoHeader kSpectrumBitmapHeader{};

// The header as its 40 little-endian bytes.
std::array<std::uint8_t, 40> bitmapHeaderBytes(const BitmapInfoHeader& header);

} // namespace sonavel::core
