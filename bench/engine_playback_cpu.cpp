// Playback CPU of the engine: plays one 44.1 kHz stereo stream on the output device (use
// SDL_AUDIODRIVER=dummy on a headless machine) for N seconds, plain and with the -0.32
// semitone pitch-shift effect, and reports process CPU seconds per second of audio. Also
// reports the CPU cost of pulling the same stream through the effect as fast as possible
// (the conversion path).
//
// usage: engine_playback_cpu [seconds=10] [file]   (without a file, a 60 s test song is made)

#include "CpuTime.h"
#include "engine/Engine.h"

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace sonavel::engine;

namespace {

// A chord of a few notes with vibrato and a little noise: enough texture for the shifter.
std::string makeSong(double seconds) {
    const auto path = (std::filesystem::temp_directory_path() / "sonavel-bench-song.wav").string();
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return {};
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    const double notes[] = {220.0, 277.18, 329.63, 440.0, 659.26};
    std::vector<float> block(4096 * 2);
    const auto frames = static_cast<long>(seconds * 44100);
    for (long start = 0; start < frames; start += 4096) {
        for (long i = 0; i < 4096; ++i) {
            const double t = static_cast<double>(start + i) / 44100.0;
            double s = 0.0;
            for (double hz : notes)
                s += std::sin(2.0 * std::numbers::pi * hz * t +
                              0.3 * std::sin(2.0 * std::numbers::pi * 5.0 * t));
            const auto v = static_cast<float>(0.12 * s);
            block[static_cast<std::size_t>(i * 2)] = v + noise(rng);
            block[static_cast<std::size_t>(i * 2 + 1)] = 0.8f * v + noise(rng);
        }
        sf_writef_float(file, block.data(), 4096);
    }
    sf_close(file);
    return path;
}

double playFor(Engine& engine, const std::string& path, double seconds, bool shift) {
    const Handle source = engine.streamCreateFile(path, flags::kDecode);
    const Handle h = engine.tempoCreate(source, flags::kFreeSource | flags::kLoop);
    if (!h) {
        std::fprintf(stderr, "cannot open %s (error %d)\n", path.c_str(),
                     static_cast<int>(engine.errorGetCode()));
        std::exit(1);
    }
    if (shift) {
        PitchShiftParams params;
        params.semitones = -0.32f;
        engine.fxSetParameters(engine.channelSetFX(h, FxType::PitchShift, 0), params);
    }
    const double before = cpuSeconds();
    engine.channelPlay(h, false);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double used = cpuSeconds() - before;
    engine.channelFree(h);
    return used / seconds;
}

double decodeShifted(Engine& engine, const std::string& path, double& audioSeconds) {
    const Handle h = engine.streamCreateFile(path, flags::kDecode | flags::kFloat);
    PitchShiftParams params;
    params.semitones = -0.32f;
    engine.fxSetParameters(engine.channelSetFX(h, FxType::PitchShift, 0), params);
    std::vector<char> buf(20000);
    std::int64_t bytes = 0;
    const double before = cpuSeconds();
    for (std::int64_t got; (got = engine.channelGetData(h, buf.data(), 20000)) > 0;)
        bytes += got;
    const double used = cpuSeconds() - before;
    audioSeconds = engine.channelBytes2Seconds(h, bytes);
    engine.channelFree(h);
    return used;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const std::string path = argc > 2 ? argv[2] : makeSong(60.0);
    if (path.empty() || seconds <= 0.0) {
        std::fprintf(stderr, "usage: engine_playback_cpu [seconds] [file]\n");
        return 2;
    }
    Engine engine;
    if (!engine.init(-1, 44100)) {
        std::fprintf(stderr, "no output device (error %d)\n", static_cast<int>(engine.errorGetCode()));
        return 1;
    }
    const double plain = playFor(engine, path, seconds, false);
    const double shifted = playFor(engine, path, seconds, true);
    double audio = 0.0;
    const double decodeCpu = decodeShifted(engine, path, audio);
    std::printf("playback CPU per audio second: plain %.4f s, pitch-shift -0.32 %.4f s\n", plain, shifted);
    std::printf(
        "decode + pitch-shift -0.32: %.2f s CPU for %.1f s of audio (%.1fx real time; 4 min song: %.1f s)\n",
        decodeCpu, audio, audio / decodeCpu, 240.0 * decodeCpu / audio);
    return 0;
}
