// CPU share of the effects chain (vocal remover and its volume stage, compressor, seven-band
// equaliser, reverb) on 4 minutes of 44.1 kHz stereo, processed in 1024-frame blocks as the
// mixing thread would, as a fraction of real time; each effect alone, the chain, and the
// chain while sliders are dragged (every band and the compressor change at every block), and
// the chain running on silence after music.
#include "CpuTime.h"
#include "core/effects/EffectSettings.h"
#include "engine/fx/Compressor.h"
#include "engine/fx/PeakingEqualizer.h"
#include "engine/fx/Reverb.h"
#include "engine/fx/VocalRemover.h"
#include "engine/fx/VolumeStage.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>

using namespace sonavel;

namespace {

// The effects are built for this rate, and it also turns seconds into frames for both the source
// loop and the measured length, so every case covers the same amount of audio.
constexpr int kRate = 44100;
constexpr double kSeconds = 240.0;
constexpr std::size_t kBlock = 1024;

// Ten seconds of a stereo chord with a centred "voice", looped for the whole run.
std::vector<float> loopSource() {
    // 441000 frames. The steady tones complete whole cycles in ten seconds (330 Hz gives 3300), so
    // their waveforms meet without a jump when the loop wraps.
    const std::size_t frames = 10 * kRate;
    std::vector<float> s(frames * 2);
    for (std::size_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / kRate;
        // The same voice goes into both channels while the chords differ, so the signal has a
        // centre part as well as left-only and right-only parts.
        const double voice =
            0.2 * std::sin(2 * std::numbers::pi * 330.0 * t) * (0.6 + 0.4 * std::sin(3.0 * t));
        const double left = 0.15 * std::sin(2 * std::numbers::pi * 110.0 * t) +
                            0.1 * std::sin(2 * std::numbers::pi * 2750.0 * t);
        const double right = 0.15 * std::sin(2 * std::numbers::pi * 165.0 * t) +
                             0.1 * std::sin(2 * std::numbers::pi * 5500.0 * t);
        s[2 * f] = static_cast<float>(voice + left);
        s[2 * f + 1] = static_cast<float>(voice + right);
    }
    return s;
}

// The effects carry state from block to block, so a case builds its own Chain to start fresh; only
// the silence case deliberately uses one Chain for two runs.
struct Chain {
    engine::VocalRemover remover{kRate, 2};
    engine::VolumeStage volume{kRate, 2};
    engine::Compressor compressor{kRate, 2};
    engine::PeakingEqualizer eq{kRate, 2};
    engine::Reverb reverb{kRate, 2};

    Chain() {
        compressor.setParams(core::compressorRecord(2.0));
        // Even bands get 3.0 and odd bands -4.0, so no band is left at zero gain. The remover and
        // the volume stage keep their defaults.
        for (int band = 0; band < core::kEqBandCount; ++band)
            eq.setBand(core::eqBandAt(band, band % 2 ? -4.0 : 3.0));
        engine::ReverbParams room;
        room.highFreqRtRatio = 0.5f;
        reverb.setParams(core::withReverbLevel(room, 3));
    }
};

// CPU seconds spent by `process(block, frames, blockIndex)` over the whole run.
double measure(const std::vector<float>& source,
               const std::function<void(float*, std::size_t, std::size_t)>& process) {
    std::vector<float> block(kBlock * 2);
    const std::size_t total = static_cast<std::size_t>(kSeconds * kRate);
    const std::size_t loopFrames = source.size() / 2;
    double sink = 0.0;
    // The clock starts after the buffer is allocated, and callers build their effects beforehand,
    // so setup is not counted. The copying below is.
    const double start = cpuSeconds();
    std::size_t pos = 0;
    // The last block is processed whole: 10584000 frames need 10336 blocks, 64 frames more than
    // the nominal length.
    for (std::size_t done = 0, index = 0; done < total; done += kBlock, ++index) {
        // pos carries over between blocks, because 441000 is not a multiple of 1024 and blocks
        // therefore straddle the wrap. The source must not be empty, or the modulo divides by
        // zero.
        for (std::size_t f = 0; f < kBlock; ++f, pos = (pos + 1) % loopFrames) {
            block[2 * f] = source[2 * pos];
            block[2 * f + 1] = source[2 * pos + 1];
        }
        process(block.data(), kBlock, index);
        sink += block[0];
    }
    const double used = cpuSeconds() - start;
    // Using the sum in a test keeps the processed samples observable, so the optimiser cannot
    // discard the work being timed.
    if (sink == 12345.678)
        std::puts("");
    return used;
}

void report(const char* name, double cpu) {
    std::printf("%-34s %7.3f s CPU for %.0f s of audio: %6.3f %% of one core\n", name, cpu, kSeconds,
                100.0 * cpu / kSeconds);
}

} // namespace

int main() {
    const auto source = loopSource();
    {
        // The empty callback leaves just the copy loop and the call, a cost contained in every
        // other figure too.
        double copyOnly = measure(source, [](float*, std::size_t, std::size_t) {});
        report("copy only (baseline)", copyOnly);
    }
    {
        engine::VocalRemover fx(kRate, 2);
        report("vocal remover",
               measure(source, [&](float* b, std::size_t n, std::size_t) { fx.process(b, n); }));
    }
    {
        engine::Compressor fx(kRate, 2);
        fx.setParams(core::compressorRecord(2.0));
        report("compressor",
               measure(source, [&](float* b, std::size_t n, std::size_t) { fx.process(b, n); }));
    }
    {
        Chain c;
        report("seven-band equaliser",
               measure(source, [&](float* b, std::size_t n, std::size_t) { c.eq.process(b, n); }));
    }
    {
        Chain c;
        report("reverb",
               measure(source, [&](float* b, std::size_t n, std::size_t) { c.reverb.process(b, n); }));
    }
    {
        Chain c;
        // The effects work in place on one buffer, so each call takes the previous effect's output
        // and the order matters.
        report("full chain", measure(source, [&](float* b, std::size_t n, std::size_t) {
                   c.remover.process(b, n);
                   c.volume.process(b, n);
                   c.compressor.process(b, n);
                   c.eq.process(b, n);
                   c.reverb.process(b, n);
               }));
    }
    {
        Chain c;
        report("full chain, sliders dragged",
               measure(source, [&](float* b, std::size_t n, std::size_t index) {
                   // One sweep between -10 and 10 takes about 126 blocks, or 2.9 s of audio. The
                   // setters run inside the callback, so their cost is part of the result.
                   const double sweep = 10.0 * std::sin(static_cast<double>(index) * 0.05);
                   for (int band = 0; band < core::kEqBandCount; ++band)
                       c.eq.setBand(core::eqBandAt(band, sweep));
                   c.compressor.setParams(core::compressorRecord(sweep));
                   // The level steps through 0 to 20, one step per 40 blocks: block 85 gives 2,
                   // and block 840 returns to 0. The parameters are still set at every block.
                   c.reverb.setParams(
                       core::withReverbLevel(engine::ReverbParams{}, static_cast<int>(index / 40 % 21)));
                   c.remover.process(b, n);
                   c.volume.process(b, n);
                   c.compressor.process(b, n);
                   c.eq.process(b, n);
                   c.reverb.process(b, n);
               }));
    }
    {
        // Silence after music: decaying filter and reverb states must not fall into slow
        // denormal arithmetic.
        Chain c;
        const std::vector<float> quiet(source.size(), 0.0f);
        // This run only primes the states, so its time is dropped. The first 400 blocks, about 9.3
        // s, feed music to the three effects; after that the callback does nothing and their
        // states stay as the music left them.
        measure(source, [&](float* b, std::size_t n, std::size_t index) {
            if (index < 400) {
                c.compressor.process(b, n);
                c.eq.process(b, n);
                c.reverb.process(b, n);
            }
        });
        // The same Chain continues here, so the tails left by the music decay during the timed
        // run.
        report("full chain on silence", measure(quiet, [&](float* b, std::size_t n, std::size_t) {
                   c.remover.process(b, n);
                   c.volume.process(b, n);
                   c.compressor.process(b, n);
                   c.eq.process(b, n);
                   c.reverb.process(b, n);
               }));
    }
    return 0;
}
