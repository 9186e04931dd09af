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

    // Converts the image top-down into 32-bit pixels 0xffRRGGBB (QImage::Format_RGB32 on
    // this machine), kWidth per line, through `paletteBgrx` (256 entries of blue, green,
    // red, reserved bytes). `out` must hold kWidth * kHeight pixels.
    // Returns false (writing nothing) when `out` is too small.
    bool toRgb32(std::span<const std::uint8_t, kPaletteBytes> paletteBgrx,
                 std::span<std::uint32_t> out) const;

    // The row a sample lands on: (1 - s) * 140 / 2 rounded to the nearest whole number with
    // halves to the even neighbour, clamped to 0..139 (+1 gives row 0, -1 row 139). NaN is
    // taken as silence.
    static int rowFor(float sample);

private:
    Image m_image{};
};

} // namespace sonavel::core
