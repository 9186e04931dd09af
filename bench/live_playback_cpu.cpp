// Live playback as the player does it: a decoding stream under a looping tempo stream with
// the pitch-shift effect at -0.32 semitones (through the same call the player uses), played
// on the output device until the song ends. Reports the process CPU per second of audio (the
// main thread only sleeps, so this is the mixing and device threads).
// Underruns: run it on SDL's disk driver (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE=file),
// which writes every sample sent to the device; the device callback fills an underrun with
// silence, so a run of exact zeros inside the song is an underrun, and the program counts
// them in that file. (The song must have no digital silence of its own.)
//
// usage: live_playback_cpu SONG [seconds = whole song]

#include "CpuTime.h"
#include "core/tuning/PitchShift.h"
#include "engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace sonavel;
using Clock = std::chrono::steady_clock;

namespace {

// Runs of at least `minRun` exact zeros in the left channel of a float stereo file, after the
// first sound and before the last.
long silentRuns(const char* path, std::size_t minRun, double& longestMs) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return -1;
    std::vector<float> block(8192);
    bool sounding = false;
    std::size_t run = 0;
    std::size_t longest = 0;
    long runs = 0;
    for (std::size_t got; (got = std::fread(block.data(), sizeof(float), block.size(), f)) > 0;) {
        for (std::size_t i = 0; i + 1 < got; i += 2) {
            if (block[i] == 0.0f && block[i + 1] == 0.0f) {
                ++run;
                continue;
            }
            if (sounding && run >= minRun) {
                ++runs;
                longest = std::max(longest, run);
            }
            sounding = true;
            run = 0;
        }
    }
    std::fclose(f);
    longestMs = static_cast<double>(longest) * 1000.0 / 44100.0;
    return runs;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: live_playback_cpu SONG [seconds]\n");
        return 2;
    }
    const std::string song = argv[1];
    engine::Engine e;
    if (!e.init(-1, 44100)) {
        std::fprintf(stderr, "no output device (error %d)\n", static_cast<int>(e.errorGetCode()));
        return 1;
    }
    e.setConfig(engine::ConfigOption::FloatDsp, 1);
    const engine::Handle source = e.streamCreateFile(song, engine::flags::kDecode);
    const engine::Handle h =
        source ? e.tempoCreate(source, engine::flags::kFreeSource | engine::flags::kLoop) : 0;
    if (h == 0) {
        std::fprintf(stderr, "cannot open %s (error %d)\n", song.c_str(), static_cast<int>(e.errorGetCode()));
        return 1;
    }
    engine::ChannelInfo info;
    e.channelGetInfo(h, info);
    const double songSeconds = e.channelBytes2Seconds(h, e.channelGetLength(h));
    const double seconds = argc > 2 ? std::min(std::atof(argv[2]), songSeconds) : songSeconds;

    std::atomic<bool> ended{false};
    e.channelSetSync(h, engine::SyncType::End, 0, [&](engine::Handle, engine::Handle channel, std::uint32_t) {
        e.channelFree(channel);
        ended = true;
    });
    core::setPitchShift(e, h, -0.32);

    // A whole song is played until its end sync has run; a part, for exactly that long.
    const double limit = seconds < songSeconds ? seconds : seconds + 2.0;
    const double before = cpuSeconds();
    const auto wallStart = Clock::now();
    e.channelPlay(h, false);
    while (!ended && std::chrono::duration<double>(Clock::now() - wallStart).count() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    const double cpu = cpuSeconds() - before;
    e.channelFree(h);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    std::printf("song %.1f s, %u Hz, %u channels; played %.1f s%s\n", songSeconds, info.freq, info.chans,
                wall, ended ? " (to its end)" : "");
    std::printf("CPU per audio second with -0.32 retune: %.2f %% of one core\n", 100.0 * cpu / wall);
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const char* heard = std::getenv("SDL_DISKAUDIOFILE");
    if (driver && std::string(driver) == "disk" && heard) {
        double longestMs = 0.0;
        const long runs = silentRuns(heard, 32, longestMs);
        std::printf("underruns heard (silent runs of 32+ frames inside the song): %ld, longest %.1f ms\n",
                    runs, longestMs);
    }
    return 0;
}
