// How late a played MIDI song's lyric events reach the window: plays a song with a lyric on
// every beat (notes on the melody channel under them) on the output device in real time and,
// in each lyric sync, reads the stream's heard position in ticks. The sync hands over the
// event's own tick, so LastLyricTick is exact; what is measured is how far past the event the
// song already sounds when the sync fires (the display's lag), in milliseconds. Use
// SDL_AUDIODRIVER=dummy on a headless machine (its timing stands in for a sound card's).
//
// usage: midi_lyric_latency [seconds=30] [sound font=/usr/share/sounds/sf2/FluidR3_GM.sf2]

#include "engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace sonavel::engine;

namespace {

constexpr int kDivision = 480;
constexpr double kMsPerTick = 500.0 / kDivision; // 120 BPM

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void putDelta(std::vector<std::uint8_t>& out, std::uint32_t v) {
    std::uint8_t bytes[5];
    int n = 0;
    bytes[n++] = v & 0x7F;
    while (v >>= 7)
        bytes[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
    while (n)
        out.push_back(bytes[--n]);
}

// Format 0, 120 BPM: a quarter note on channel 3 and a lyric "la" on every beat.
std::vector<std::uint8_t> lyricSong(int beats) {
    std::vector<std::uint8_t> track;
    putDelta(track, 0);
    track.insert(track.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    for (int beat = 0; beat < beats; ++beat) {
        putDelta(track, 0);
        track.insert(track.end(), {0xFF, 0x05, 0x02, 'l', 'a'});
        putDelta(track, 0);
        track.insert(track.end(), {0x93, 69, 90});
        putDelta(track, kDivision);
        track.insert(track.end(), {0x83, 69, 0});
    }
    putDelta(track, 0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    std::vector<std::uint8_t> file = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, kDivision >> 8, kDivision & 0xFF};
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    put32(file, static_cast<std::uint32_t>(track.size()));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    const std::string font = argc > 2 ? argv[2] : "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    const auto path = std::filesystem::temp_directory_path() / "sonavel-lyric-latency.mid";
    {
        const auto bytes = lyricSong(static_cast<int>(seconds * 2) + 1);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Engine engine;
    if (!engine.init(-1, 44100)) {
        std::fprintf(stderr, "no output device (set SDL_AUDIODRIVER=dummy)\n");
        return 1;
    }
    const Handle fontHandle = engine.midiFontInit(font);
    if (fontHandle)
        engine.midiStreamSetFont(0, fontHandle);
    const Handle stream = engine.midiStreamCreateFile(path.string(), 0);
    if (!stream) {
        std::fprintf(stderr, "the MIDI stream could not be made\n");
        return 1;
    }
    std::mutex mutex;
    std::vector<double> lagMs;
    lagMs.reserve(4096);
    engine.channelSetSync(stream, SyncType::MidiLyric, 0, [&](Handle, Handle channel, std::uint32_t tick) {
        const std::int64_t heard = engine.channelGetPosition(channel, PosMode::MidiTick);
        std::lock_guard lock(mutex);
        if (heard >= 0 && lagMs.size() < lagMs.capacity())
            lagMs.push_back((static_cast<double>(heard) - tick) * kMsPerTick);
    });
    engine.channelPlay(stream, false);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    engine.channelStop(stream);
    engine.free();
    std::filesystem::remove(path);

    std::vector<double> lags;
    {
        std::lock_guard lock(mutex);
        lags = lagMs;
    }
    if (lags.empty()) {
        std::printf("no lyric sync fired\n");
        return 1;
    }
    std::sort(lags.begin(), lags.end());
    const auto at = [&](double q) {
        return lags[static_cast<std::size_t>(q * static_cast<double>(lags.size() - 1))];
    };
    std::printf("lyric syncs: %zu; heard position past the event when the sync fires: "
                "median %.1f ms, 95th %.1f ms, max %.1f ms, min %.1f ms (one tick = %.2f ms)\n",
                lags.size(), at(0.5), at(0.95), lags.back(), lags.front(), kMsPerTick);
    return 0;
}
