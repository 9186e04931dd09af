/*
 * Builds a 256-entry colour table from ramps and writes a bitmap header out field by field, so
 * neither struct padding nor the machine's byte order reaches the result.
 */
#include "core/app/SpectrumPalette.h"

#include <cstddef>

namespace sonavel::core {

namespace {
std::uint8_t byte(int v) {
    return static_cast<std::uint8_t>(v);
}

// Writes the low byte first and moves the position on by sizeof(T), so the order of the calls is
// the layout.
template <typename T> void put(std::array<std::uint8_t, 40>& out, std::size_t& at, T value) {
    auto u = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i, u >>= 8)
        out[at++] = static_cast<std::uint8_t>(u & 0xFF);
}
} // namespace

PaletteTable spectrumPalette() {
    PaletteTable pal{};
    // Entry 0 stays black; entry 1 has green 254 and red 2, entry 127 the reverse.
    for (int i = 1; i < 128; ++i) {
        pal[i].green = byte(256 - 2 * i);
        pal[i].red = byte(2 * i);
    }
    // Each pass fills one entry in four ramps of 32; steps of 8 end at 248.
    for (int i = 0; i < 32; ++i) {
        pal[128 + i].blue = byte(8 * i);
        pal[160 + i].blue = 255;
        pal[160 + i].red = byte(8 * i);
        pal[192 + i].red = 255;
        pal[192 + i].green = byte(8 * i);
        pal[192 + i].blue = byte(8 * (31 - i));
        pal[224 + i].red = 255;
        pal[224 + i].green = 255;
        pal[224 + i].blue = byte(8 * i);
    }
    return pal;
}

std::array<std::uint8_t, 40> bitmapHeaderBytes(const BitmapInfoHeader& h) {
    std::array<std::uint8_t, 40> out{};
    std::size_t at = 0;
    put(out, at, h.size);
    put(out, at, h.width);
    put(out, at, h.height);
    put(out, at, h.planes);
    put(out, at, h.bitCount);
    put(out, at, h.compression);
    put(out, at, h.sizeImage);
    put(out, at, h.xPelsPerMeter);
    put(out, at, h.yPelsPerMeter);
    put(out, at, h.clrUsed);
    put(out, at, h.clrImportant);
    return out;
}

} // namespace sonavel::core
