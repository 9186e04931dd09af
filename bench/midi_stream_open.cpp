// What opening MIDI streams costs with a real General MIDI font: the time of midiFontInit, of
// creating a MIDI stream that loads the default font (FluidSynth then finds the samples in its
// cache), and the resident memory after each step, so the cost of one font handle and of each
// further stream shows.
//
// usage: midi_stream_open [song.mid] [sound font=/usr/share/sounds/sf2/FluidR3_GM.sf2] [streams=3]
// Without a song, a short one is written to the temporary folder.

#include "engine/Engine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace sonavel::engine;

namespace {

double residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kib = 0.0;
            status >> kib;
            return kib / 1024.0;
        }
        std::getline(status, key);
    }
    return 0.0;
}

template <class F> double millisecondsOf(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One track: a tempo, a program change and a few notes.
std::string writeShortSong() {
    const std::vector<unsigned char> bytes{'M',  'T',  'h',  'd',  0,    0,   0,    6,    0, 0,    0,  1,
                                           0x01, 0xE0, 'M',  'T',  'r',  'k', 0,    0,    0, 23,   0,  0xFF,
                                           0x51, 3,    0x07, 0xA1, 0x20, 0,   0xC0, 0,    0, 0x90, 60, 100,
                                           0x83, 0x60, 0x80, 60,   0,    0,   0xFF, 0x2F, 0};
    const auto path = (std::filesystem::temp_directory_path() / "sonavel-midi-open.mid").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

} // namespace

int main(int argc, char** argv) {
    const std::string song = argc > 1 && *argv[1] ? argv[1] : writeShortSong();
    const std::string font = argc > 2 ? argv[2] : "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    const int streams = argc > 3 ? std::atoi(argv[3]) : 3;
    Engine engine;
    std::printf("resident at start: %.1f MiB\n", residentMiB());
    Handle fontHandle = 0;
    const double fontMs = millisecondsOf([&] { fontHandle = engine.midiFontInit(font); });
    if (fontHandle == 0) {
        std::fprintf(stderr, "cannot load the sound font %s (error %d)\n", font.c_str(),
                     static_cast<int>(engine.errorGetCode()));
        return 1;
    }
    engine.midiStreamSetFont(0, fontHandle);
    std::printf("midiFontInit %s: %.0f ms, resident %.1f MiB\n", font.c_str(), fontMs, residentMiB());
    std::vector<Handle> handles;
    for (int i = 0; i < streams; ++i) {
        Handle h = 0;
        const double ms = millisecondsOf([&] { h = engine.midiStreamCreateFile(song, flags::kDecode); });
        if (h == 0) {
            std::fprintf(stderr, "cannot open %s (error %d)\n", song.c_str(),
                         static_cast<int>(engine.errorGetCode()));
            return 1;
        }
        handles.push_back(h);
        std::printf("stream %d with the default font: %.0f ms, resident %.1f MiB\n", i + 1, ms,
                    residentMiB());
    }
    return 0;
}
