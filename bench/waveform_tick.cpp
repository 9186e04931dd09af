// Times one waveform tick: drawing the 368 x 140 image from a stereo block and converting
// it to 32-bit pixels for the panels. Prints the median, 99th percentile and worst tick in
// microseconds (the worst one mostly measures the scheduler on a busy machine).

#include "core/visual/WaveformRaster.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

int main() {
    using sonavel::core::WaveformRaster;
    using Clock = std::chrono::steady_clock;
    constexpr int kTicks = 20000;

    // A loud, busy stereo signal makes long vertical runs: the costly case.
    std::vector<float> block(2 * WaveformRaster::kWidth);
    std::vector<std::uint8_t> palette(WaveformRaster::kPaletteBytes);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i] = static_cast<std::uint8_t>(i * 37);
    }
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(WaveformRaster::kWidth) *
                                   WaveformRaster::kHeight);
    const auto table = WaveformRaster::rgbTable(
        std::span<const std::uint8_t, WaveformRaster::kPaletteBytes>(palette.data(), palette.size()));
    WaveformRaster raster;

    std::vector<double> times;
    times.reserve(kTicks);
    std::uint64_t check = 0;
    for (int t = 0; t < kTicks; ++t) {
        for (int x = 0; x < WaveformRaster::kWidth; ++x) {
            const double phase = 2 * std::numbers::pi * (x + t * 7) / 23.0;
            block[2 * x] = static_cast<float>(std::sin(phase));
            block[2 * x + 1] = static_cast<float>(std::sin(phase * 1.7 + 1.0) * 1.2);
        }
        const auto start = Clock::now();
        raster.draw(block, 2);
        raster.toRgb32(table, rgb);
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        times.push_back(us);
        check += rgb[static_cast<std::size_t>(t) % rgb.size()];
    }
    std::sort(times.begin(), times.end());
    std::printf("waveform tick (draw + RGB conversion) over %d ticks: median %.1f us, p99 %.1f us, "
                "worst %.1f us (budget 1000 us)\n",
                kTicks, times[kTicks / 2], times[kTicks * 99 / 100], times.back());
    return check == 0 ? 1 : 0;
}
