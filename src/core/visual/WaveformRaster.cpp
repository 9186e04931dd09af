#include "core/visual/WaveformRaster.h"

#include <cmath>

namespace sonavel::core {

int WaveformRaster::rowFor(float sample) {
    if (std::isnan(sample)) {
        sample = 0.0f;
    }
    // In double precision the product is exact for every half-way case a float sample can
    // produce, so the rounding sees true halves only.
    const double v = (1.0 - static_cast<double>(sample)) * kHeight / 2.0;
    if (!(v >= 0.0)) {
        return 0;
    }
    if (v >= kHeight) {
        return kHeight - 1;
    }
    const double rounded = std::nearbyint(v); // default rounding mode: halves to even
    return rounded >= kHeight ? kHeight - 1 : static_cast<int>(rounded);
}

void WaveformRaster::draw(std::span<const float> samples, unsigned channels) {
    m_image.fill(kBackground);
    for (unsigned c = 0; c < channels; ++c) {
        const std::uint8_t colour = (c % 2 == 0) ? kEvenChannelColour : kOddChannelColour;
        int y = 0;
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t index = static_cast<std::size_t>(x) * channels + c;
            const int v = rowFor(index < samples.size() ? samples[index] : 0.0f);
            if (x == 0) {
                y = v;
            }
            // The pen moves one row at a time towards v and marks every row it reaches; the
            // body runs once even when it does not move, so every column gets a pixel.
            do {
                if (y < v) {
                    ++y;
                } else if (y > v) {
                    --y;
                }
                m_image[static_cast<std::size_t>(y) * kWidth + x] = colour;
            } while (y != v);
        }
    }
}

std::span<const std::uint8_t, WaveformRaster::kWidth> WaveformRaster::displayRow(int screenRow) const {
    const std::size_t row = static_cast<std::size_t>(kHeight - 1 - screenRow);
    return std::span<const std::uint8_t, kWidth>(m_image.data() + row * kWidth, kWidth);
}

WaveformRaster::RgbTable WaveformRaster::rgbTable(std::span<const std::uint8_t, kPaletteBytes> paletteBgrx) {
    RgbTable table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = rgb(paletteBgrx[i * 4 + 2], paletteBgrx[i * 4 + 1], paletteBgrx[i * 4]);
    }
    return table;
}

bool WaveformRaster::toRgb32(const RgbTable& table, std::span<std::uint32_t> out) const {
    if (out.size() < m_image.size()) {
        return false;
    }
    std::uint32_t* dst = out.data();
    for (int screenRow = 0; screenRow < kHeight; ++screenRow) {
        for (std::uint8_t index : displayRow(screenRow)) {
            *dst++ = table[index];
        }
    }
    return true;
}

} // namespace sonavel::core
