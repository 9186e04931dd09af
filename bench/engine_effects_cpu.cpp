// Playback CPU of the engine with every effect on one played song: a 44.1 kHz stereo song
// under a looping tempo stream at 110 %, retuned by -0.32 semitones (the pitch-shift effect),
// with the vocal remover (a DSP callback), its volume stage, the compressor, seven peaking
// bands (80 ... 12000 Hz) and the reverb, set as the effects panel sets them. Plays it on the
// offline output (render() as fast as it goes) and on the output device in real time (use
// SDL_AUDIODRIVER=dummy on a headless machine), and reports the mixing thread's CPU as a
// share of one core, the process's CPU, and the device's underruns. The offline run also
// reports the same song with no effects but the tempo and the retune, for comparison.
//
// usage: engine_effects_cpu [seconds=240] [offline|device|both=both]

#include "CpuTime.h"
#include "core/effects/EffectSettings.h"
#include "core/tuning/PitchShift.h"
#include "engine/Engine.h"
#include "engine/fx/VocalRemover.h"

#include <pthread.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace sonavel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRate = 44100;

// A centred "voice" over different chords left and right with a little noise: the vocal
// remover, the compressor and the equaliser all have something to do, and no sample is an
// exact zero.
std::string makeSong(double seconds) {
    const auto path = (std::filesystem::temp_directory_path() / "sonavel-bench-effects-song.wav").string();
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return {};
    std::mt19937 rng(11);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    const double left[] = {110.0, 220.0, 277.18, 329.63};
    const double right[] = {164.81, 246.94, 392.0, 659.26};
    std::vector<float> block(4096 * 2);
    const auto frames = static_cast<long>(seconds * kRate);
    for (long start = 0; start < frames; start += 4096) {
        for (long i = 0; i < 4096; ++i) {
            const double t = static_cast<double>(start + i) / kRate;
            const double voice = 0.25 *
                                 std::sin(2.0 * std::numbers::pi * 440.0 * t +
                                          0.4 * std::sin(2.0 * std::numbers::pi * 5.5 * t)) *
                                 (0.6 + 0.4 * std::sin(2.0 * std::numbers::pi * 0.3 * t));
            double l = 0.0, r = 0.0;
            for (int n = 0; n < 4; ++n) {
                l += 0.08 * std::sin(2.0 * std::numbers::pi * left[n] * t);
                r += 0.08 * std::sin(2.0 * std::numbers::pi * right[n] * t);
            }
            block[static_cast<std::size_t>(i * 2)] = static_cast<float>(voice + l) + noise(rng);
            block[static_cast<std::size_t>(i * 2 + 1)] = static_cast<float>(voice + r) + noise(rng);
        }
        sf_writef_float(file, block.data(), 4096);
    }
    sf_close(file);
    return path;
}

double threadSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The CPU clock of whichever thread runs the channel's chain, taken from inside the chain.
struct MixerClock {
    std::atomic<bool> known{false};
    clockid_t clock{};
};

// The song's channel as the player makes it, with every effect on when `effects`.
engine::Handle songChannel(engine::Engine& e, const std::string& path, bool effects,
                           const std::shared_ptr<MixerClock>& mixer) {
    const engine::Handle source = e.streamCreateFile(path, engine::flags::kDecode | engine::flags::kFloat);
    const engine::Handle h = e.tempoCreate(source, engine::flags::kFreeSource | engine::flags::kLoop);
    if (!h) {
        std::fprintf(stderr, "cannot open %s (error %d)\n", path.c_str(), static_cast<int>(e.errorGetCode()));
        std::exit(1);
    }
    e.channelSetAttribute(h, engine::Attribute::TempoPercent, 10.0f);
    core::setPitchShift(e, h, -0.32);
    e.channelSetDSP(
        h,
        [mixer, effects](float* samples, std::uint32_t frames, std::uint32_t chans) {
            if (!mixer->known.load(std::memory_order_relaxed)) {
                pthread_getcpuclockid(pthread_self(), &mixer->clock);
                mixer->known.store(true, std::memory_order_release);
            }
            if (effects)
                engine::VocalRemoverDsp(samples, frames, chans);
        },
        0);
    if (!effects)
        return h;
    e.channelSetFX(h, engine::FxType::Volume, 1);
    e.fxSetParameters(e.channelSetFX(h, engine::FxType::Compressor, 1), core::compressorRecord(2.0));
    const engine::FxHandle eq = e.channelSetFX(h, engine::FxType::PeakingEq, 0);
    for (int band = 0; band < core::kEqBandCount; ++band)
        e.fxSetParameters(eq, core::eqBandAt(band, band % 2 ? 4.0 : -3.0));
    const engine::FxHandle reverb = e.channelSetFX(h, engine::FxType::Reverb, 0);
    engine::ReverbParams room;
    e.fxGetParameters(reverb, room);
    e.fxSetParameters(reverb, core::withReverbLevel(room, core::kReverbLevelInitial));
    return h;
}

void offline(const std::string& path, double seconds, bool effects) {
    engine::Engine e;
    if (!e.init(0, kRate, engine::flags::kDeviceOffline)) {
        std::fprintf(stderr, "no offline output (error %d)\n", static_cast<int>(e.errorGetCode()));
        std::exit(1);
    }
    const engine::Handle h = songChannel(e, path, effects, std::make_shared<MixerClock>());
    e.channelPlay(h, false);
    std::vector<float> out(4096 * 2);
    const auto total = static_cast<std::size_t>(seconds * kRate);
    const double thread0 = threadSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double process0 = cpuSeconds();
    const auto wall0 = Clock::now();
    for (std::size_t done = 0; done < total; done += 4096)
        e.render(out.data(), std::min<std::size_t>(4096, total - done));
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    const double mixing = threadSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0;
    const double process = cpuSeconds() - process0;
    std::printf("offline, %s: mixing thread %.1f %% of one core (%.2f s CPU for %.0f s of audio, %.1fx real "
                "time), process %.1f %%\n",
                effects ? "all effects" : "tempo + retune only", 100.0 * mixing / seconds, mixing, seconds,
                seconds / wall, 100.0 * process / seconds);
}

void device(const std::string& path, double seconds) {
    setenv("SDL_AUDIODRIVER", "dummy", 0); // a set driver (e.g. a real device) is kept
    engine::Engine e;
    if (!e.init(-1, kRate)) {
        std::fprintf(stderr, "no output device (error %d)\n", static_cast<int>(e.errorGetCode()));
        std::exit(1);
    }
    auto mixer = std::make_shared<MixerClock>();
    const engine::Handle h = songChannel(e, path, true, mixer);
    const std::uint64_t underruns0 = e.outputUnderruns();
    e.channelPlay(h, false);
    while (!mixer->known.load(std::memory_order_acquire))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double thread0 = threadSeconds(mixer->clock);
    const double process0 = cpuSeconds();
    const auto wall0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    const double mixing = threadSeconds(mixer->clock) - thread0;
    const double process = cpuSeconds() - process0;
    const std::uint64_t underruns = e.outputUnderruns() - underruns0;
    e.channelFree(h);
    std::printf("device (%s), all effects: mixing thread %.1f %% of one core, process %.1f %% over %.0f s; "
                "underruns %llu\n",
                std::getenv("SDL_AUDIODRIVER"), 100.0 * mixing / wall, 100.0 * process / wall, wall,
                static_cast<unsigned long long>(underruns));
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 240.0;
    const std::string mode = argc > 2 ? argv[2] : "both";
    if (seconds <= 0.0 || (mode != "offline" && mode != "device" && mode != "both")) {
        std::fprintf(stderr, "usage: engine_effects_cpu [seconds=240] [offline|device|both]\n");
        return 2;
    }
    const std::string path = makeSong(240.0);
    if (path.empty()) {
        std::fprintf(stderr, "cannot write the test song\n");
        return 1;
    }
    if (mode != "device") {
        offline(path, seconds, false);
        offline(path, seconds, true);
    }
    if (mode != "offline")
        device(path, seconds);
    std::filesystem::remove(path);
    return 0;
}
