// What the listener hears when a retuned song starts, pauses, resumes and seeks: plays a
// 440 Hz sine (amplitude 0.5) through the player's path with the -0.32 semitone effect on
// SDL's disk driver, which writes every sample sent to the device into a file, and reports
// the largest step between neighbouring samples around each event next to the largest step
// of the steady tone (a click is a step far above it) and the longest silent run while the
// song should sound (a gap).
//
// usage: live_playback_clicks [plain]   (plain: without the effect; sets SDL_AUDIODRIVER=disk
// and its output file itself)

#include "core/tuning/PitchShift.h"
#include "engine/Engine.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

using namespace sonavel;

namespace {

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

int main(int argc, char** argv) {
    const bool plain = argc > 1 && std::string(argv[1]) == "plain";
    const auto dir = std::filesystem::temp_directory_path() / "sonavel-clicks";
    std::filesystem::create_directories(dir);
    const std::string raw = (dir / "heard.raw").string();
    const std::string song = (dir / "sine.wav").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);

    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(song.c_str(), SFM_WRITE, &info);
    std::vector<float> data(44100 * 2 * 10);
    for (std::size_t i = 0; i < data.size() / 2; ++i)
        data[i * 2] = data[i * 2 + 1] = static_cast<float>(
            0.5 * std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(i) / 44100.0));
    sf_writef_float(f, data.data(), static_cast<sf_count_t>(data.size() / 2));
    sf_close(f);

    {
        engine::Engine e;
        if (!e.init(-1, 44100)) {
            std::fprintf(stderr, "no disk device (error %d)\n", static_cast<int>(e.errorGetCode()));
            return 1;
        }
        const engine::Handle h =
            e.tempoCreate(e.streamCreateFile(song, engine::flags::kDecode), engine::flags::kFreeSource);
        if (!plain)
            core::setPitchShift(e, h, -0.32);
        sleepMs(300);
        e.channelPlay(h, false); // start
        sleepMs(1000);
        e.channelPause(h); // pause
        sleepMs(300);
        e.channelPlay(h, false); // resume
        sleepMs(700);
        e.channelSetPosition(h, e.channelSeconds2Bytes(h, 0.5003)); // seek
        sleepMs(700);
        e.channelFree(h);
        sleepMs(200);
    }

    std::vector<float> left;
    {
        std::ifstream again(raw, std::ios::binary);
        std::vector<float> all(std::filesystem::file_size(raw) / sizeof(float));
        again.read(reinterpret_cast<char*>(all.data()),
                   static_cast<std::streamsize>(all.size() * sizeof(float)));
        for (std::size_t i = 0; i < all.size(); i += 2)
            left.push_back(all[i]);
    }
    const double steady = 2 * std::numbers::pi * (plain ? 440.0 : 432.0) / 44100.0 * 0.5;
    std::printf("heard %.2f s; largest step of the steady tone %.4f\n", left.size() / 44100.0, steady);
    // Steps larger than twice the steady step, and silent runs inside the sounding part.
    std::size_t firstSound = 0;
    while (firstSound < left.size() && left[firstSound] == 0.0f)
        ++firstSound;
    std::size_t run = 0;
    for (std::size_t i = firstSound + 1; i < left.size(); ++i) {
        const double step = std::fabs(left[i] - left[i - 1]);
        if (step > 2 * steady)
            std::printf("  step %.4f at %.3f s\n", step, static_cast<double>(i) / 44100.0);
        if (left[i] == 0.0f) {
            ++run;
        } else {
            if (run > 64)
                std::printf("  silence of %.1f ms ending at %.3f s\n", run * 1000.0 / 44100.0,
                            static_cast<double>(i) / 44100.0);
            run = 0;
        }
    }
    std::printf("first sound at %.3f s, its first sample %.4f\n", static_cast<double>(firstSound) / 44100.0,
                firstSound < left.size() ? left[firstSound] : 0.0f);
    std::filesystem::remove_all(dir);
    return 0;
}
