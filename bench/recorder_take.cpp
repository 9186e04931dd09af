// A recording take as the recorder makes it: the song played through a tempo stream with the
// live retune (-0.32 semitones), its "as heard" backing track written by the WAV encoder, and
// the microphone captured into the in-memory voice track; at the end the voice track is
// written as the recorder does at Stop. Reports:
// - CPU per second of audio while playing, retuning and recording (process CPU / take length);
// - the recording procedure's time per block (mean and worst) and the capture blocks' pace;
// - the time from Stop to vocaltrack.wav on disk (capture-to-file at the end of a take);
// - the offset between backing and voice in the mix: when the song's first frame was heard
//   less when the voice's first frame was captured (a note sung on the beat lands this much
//   later in the voice track than in the backing track; device latencies beyond the engine's
//   own queue are not seen), before and after the recorder drops the voice's measured lead.
// Run it on a real device, or on SDL's disk driver (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE,
// SDL_DISKAUDIOFILEIN naming a raw float stereo input) to measure without sound hardware.
//
// usage: recorder_take SONG FOLDER [seconds = 10]

#include "CpuTime.h"
#include "core/recorder/TakeAlignment.h"
#include "core/recorder/VoiceBuffer.h"
#include "core/tuning/PitchShift.h"
#include "engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

using namespace sonavel;
using Clock = std::chrono::steady_clock;

namespace {
double secondsSince(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: recorder_take SONG FOLDER [seconds]\n");
        return 2;
    }
    const std::string song = argv[1];
    const std::string folder = argv[2];
    const double seconds = argc > 3 ? std::atof(argv[3]) : 10.0;
    engine::Engine e;
    if (!e.recordInit(-1) || !e.init(-1, 44100)) {
        std::fprintf(stderr, "no devices (error %d)\n", static_cast<int>(e.errorGetCode()));
        return 1;
    }
    const engine::Handle source = e.streamCreateFile(song, engine::flags::kDecode);
    const engine::Handle stream = e.tempoCreate(source, engine::flags::kFreeSource);
    if (source == 0 || stream == 0) {
        std::fprintf(stderr, "cannot open %s\n", song.c_str());
        return 1;
    }
    core::setPitchShift(e, source, -0.32);
    const engine::EncoderHandle backing = e.encodeStartWavFile(stream, folder + "/BackingTrack.WAV", 0);

    core::VoiceBuffer voice;
    voice.begin(200000);
    std::atomic<long long> firstBlockNs{0};
    std::atomic<long long> blocks{0}, procNsTotal{0}, procNsWorst{0};
    const auto origin = Clock::now();
    const double cpu0 = cpuSeconds();
    const engine::Handle rec = e.recordStart(44100, 2, 0, [&](const void* data, std::uint32_t bytes) {
        const auto t0 = Clock::now();
        if (firstBlockNs.load() == 0) // the block's first frame was captured one block earlier
            firstBlockNs = std::chrono::duration_cast<std::chrono::nanoseconds>(t0 - origin).count() -
                           static_cast<long long>(bytes / 4) * 1000000000LL / 44100;
        const bool more = voice.append(data, bytes);
        const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
        ++blocks;
        procNsTotal += ns;
        procNsWorst = std::max(procNsWorst.load(), ns);
        return more;
    });
    e.channelPlay(stream, true);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // When the song's frame 0 was heard: now less the heard position.
    const std::int64_t voiceBytes = e.recordGetPosition(rec);
    const auto heardAt = Clock::now();
    const double heard = e.channelBytes2Seconds(stream, e.channelGetPosition(stream));
    const std::uint32_t lead = core::voiceLeadFrames(voiceBytes, heard); // what the recorder drops
    const double songStart = secondsSince(origin, heardAt) - heard;
    std::this_thread::sleep_for(std::chrono::duration<double>(std::max(0.0, seconds - 1.0)));
    const double cpu = cpuSeconds() - cpu0;
    const double wall = secondsSince(origin, Clock::now());

    const auto stopAt = Clock::now();
    e.channelFree(stream);
    e.encodeStop(backing);
    e.recordStop(rec);
    voice.dropLeadingFrames(lead);
    voice.finish();
    {
        std::ofstream out(folder + "/vocaltrack.wav", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(voice.data()), voice.length());
    }
    const double toFile = secondsSince(stopAt, Clock::now());

    const double voiceStart = static_cast<double>(firstBlockNs.load()) / 1e9;
    std::printf("take %.1f s: CPU %.1f %% of one core (playing, retuning, recording)\n", wall,
                100.0 * cpu / wall);
    std::printf("recording procedure: %lld blocks, mean %.1f us, worst %.1f us\n", blocks.load(),
                blocks ? procNsTotal.load() / 1e3 / double(blocks.load()) : 0.0, procNsWorst.load() / 1e3);
    std::printf("voice track: %u bytes, written %.1f ms after Stop\n", voice.length(), toFile * 1e3);
    std::printf("backing/voice offset: song frame 0 heard at %.1f ms, voice frame 0 captured at %.1f ms: "
                "%.1f ms\n",
                songStart * 1e3, voiceStart * 1e3, (songStart - voiceStart) * 1e3);
    std::printf("after dropping the voice's lead of %u frames (%.1f ms): %.1f ms\n", lead,
                lead * 1e3 / 44100.0, (songStart - voiceStart - lead / 44100.0) * 1e3);
    return 0;
}
