#pragma once
// The oscilloscope picture of the playing song: the last 368 frames drawn as one trace per
// channel into a 368 x 140 image of 8-bit palette indexes, stored bottom-up (row 0 is the
// bottom row) like the device-independent bitmap it stands for, plus its conversion to
// 32-bit pixels for the two waveform panels. Owned by the waveform controller; one thread
// (the UI thread) at a time. A tick allocates nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace sonavel::core {

class WaveformRaster {
public:
    static constexpr int kWidth = 368;
    static constexpr int kHeight = 140;
    static constexpr std::uint8_t kBackground = 0;
    static constexpr std::uint8_t kEvenChannelColour = 1;  // channels 0, 2, ... (the left one)
    static constexpr std::uint8_t kOddChannelColour = 127; // channels 1, 3, ... (the right one)
    static constexpr std::size_t kPaletteBytes = 256 * 4;  // 256 entries of blue, green, red, reserved

    using Image = std::array<std::uint8_t, static_cast<std::size_t>(kWidth) * kHeight>;

    // Redraws the image from `samples`: kWidth frames of `channels` interleaved floats.
    // Samples missing at the end of a short span count as silence; 0 channels give a black
    // image. Later channels draw over earlier ones.
    void draw(std::span<const float> samples, unsigned channels);

    // The bitmap rows, bottom row first.
    const Image& pixels() const { return m_image; }
    // Palette index at column x of bottom-up row `row`.
    std::uint8_t at(int x, int row) const { return m_image[static_cast<std::size_t>(row) * kWidth + x]; }
    // Row `screenRow` (0..139) counted from the top of the picture, as a display shows it.
    std::span<const std::uint8_t, kWidth> displayRow(int screenRow) const;

    // 32-bit pixel 0xffRRGGBB (QImage::Format_RGB32 on this machine) of each palette index.
    using RgbTable = std::array<std::uint32_t, 256>;
    // The table of a palette given as 256 entries of blue, green, red, reserved bytes.
    static RgbTable rgbTable(std::span<const std::uint8_t, kPaletteBytes> paletteBgrx);
    // The table of a palette of 256 entries with `blue`, `green` and `red` members, such as
    // the start-up palette. Build it once; it does not change.
    template <class Entry> static RgbTable rgbTable(const std::array<Entry, 256>& palette) {
        RgbTable table{};
        for (std::size_t i = 0; i < table.size(); ++i) {
            table[i] = rgb(palette[i].red, palette[i].green, palette[i].blue);
        }
        return table;
    }

    // Converts the image top-down into 32-bit pixels through `table`, kWidth per line.
    // `out` must hold kWidth * kHeight pixels; returns false (writing nothing) otherwise.
    bool toRgb32(const RgbTable& table, std::span<std::uint32_t> out) const;

    // The row a sample lands on: (1 - s) * 140 / 2 rounded to the nearest whole number with
    // halves to the even neighbour, clamped to 0..139 (+1 gives row 0, -1 row 139). NaN is
    // taken as silence.
    static int rowFor(float sample);

private:
    static constexpr std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        return 0xff000000u | (r & 0xff) << 16 | (g & 0xff) << 8 | (b & 0xff);
    }

    Image m_image{};
};

} // namespace sonavel::core
