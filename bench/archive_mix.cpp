// Multitrack archive playback: (1) load to playing, the time from freeing the output to a
// three-track archive's mix being heard (reopening the output, unpacking with libzip, opening
// the tracks, building the mix, starting it); (2) mixing CPU of that archive with tempo +10 %
// and pitch -0.32 semitones on all three tracks, as process CPU seconds per second of audio on
// the output device (use SDL_AUDIODRIVER=dummy on a headless machine).
//
// usage: archive_mix [minutes per track = 4] [seconds of playback = 10] [wav|mp3 = wav]
// (mp3: the stems are encoded with lame at 192 kbit/s first, as real archives carry them)

#include "CpuTime.h"
#include "core/archive/ArchiveTrackSet.h"
#include "core/archive/ArchiveUnpacker.h"
#include "engine/Engine.h"

#include <sndfile.h>
#include <zip.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

using namespace sonavel;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A few notes with vibrato: one stem of the song.
bool writeStem(const std::string& path, double seconds, double baseHz) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    std::vector<float> block(4096 * 2);
    const auto frames = static_cast<long>(seconds * 44100);
    for (long start = 0; start < frames; start += 4096) {
        for (long i = 0; i < 4096; ++i) {
            const double t = static_cast<double>(start + i) / 44100.0;
            double s = 0.0;
            for (double k : {1.0, 1.25, 1.5})
                s += std::sin(2.0 * std::numbers::pi * baseHz * k * t +
                              0.3 * std::sin(2.0 * std::numbers::pi * 5.0 * t));
            block[static_cast<std::size_t>(i * 2)] = static_cast<float>(0.15 * s);
            block[static_cast<std::size_t>(i * 2 + 1)] = static_cast<float>(0.12 * s);
        }
        sf_writef_float(file, block.data(), 4096);
    }
    sf_close(file);
    return true;
}

bool writeArchive(const std::string& path, const std::vector<std::string>& members) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    for (const std::string& member : members) {
        zip_source_t* source = zip_source_file(archive, member.c_str(), 0, -1);
        if (!source || zip_file_add(archive, fs::path(member).filename().c_str(), source, 0) < 0) {
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

void emptyFolder(const fs::path& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        fs::remove(entry.path(), ec);
}

} // namespace

int main(int argc, char** argv) {
    const double minutes = argc > 1 ? std::atof(argv[1]) : 4.0;
    const double playSeconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    const bool mp3 = argc > 3 && std::string(argv[3]) == "mp3";
    const fs::path work = fs::temp_directory_path() / "sonavel-bench-archive";
    const fs::path tmpk = work / "TMPK";
    fs::create_directories(tmpk);
    std::vector<std::string> stems;
    for (const auto& [name, hz] :
         {std::pair{"A.wav", 220.0}, std::pair{"B.wav", 330.0}, std::pair{"ZZZZ.wav", 440.0}}) {
        stems.push_back((work / name).string());
        if (!writeStem(stems.back(), minutes * 60.0, hz)) {
            std::fprintf(stderr, "cannot write %s\n", stems.back().c_str());
            return 1;
        }
        if (mp3) {
            const std::string wav = stems.back();
            stems.back() = fs::path(wav).replace_extension(".mp3").string();
            const std::string command = "lame --quiet -b 192 '" + wav + "' '" + stems.back() + "'";
            if (std::system(command.c_str()) != 0) {
                std::fprintf(stderr, "lame failed on %s\n", wav.c_str());
                return 1;
            }
            fs::remove(wav);
        }
    }
    const std::string archive = (work / "song.KZB").string();
    if (!writeArchive(archive, stems)) {
        std::fprintf(stderr, "cannot write %s\n", archive.c_str());
        return 1;
    }

    engine::Engine engine;
    if (!engine.init(-1, 44100)) {
        std::fprintf(stderr, "no output device (error %d)\n", static_cast<int>(engine.errorGetCode()));
        return 1;
    }
    // (1) Load to playing, as the archive branch does it.
    const auto start = Clock::now();
    engine.free();
    emptyFolder(tmpk);
    engine.init(-1, 44100);
    const auto unpacked = core::unpackArchive(archive, tmpk.string());
    const auto afterUnpack = Clock::now();
    core::ArchiveTrackSet set = core::buildArchiveTracks(engine, tmpk.string(), core::ArchiveMixUse::Play);
    engine.channelPlay(set.mixer, false);
    while (engine.channelGetPosition(set.mixer) <= 0 && Clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto heard = Clock::now();
    const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("archive: 3 %s tracks x %.1f min, %s\n", mp3 ? "MP3" : "WAV", minutes,
                unpacked.ok() ? "unpacked" : unpacked.detail.c_str());
    std::printf("load to playing: %.0f ms (unpacking %.0f ms)\n", ms(heard - start), ms(afterUnpack - start));

    // (2) Mixing CPU with tempo and pitch on every track.
    for (const bool processed : {false, true}) {
        for (const engine::Handle track : set.tracks) {
            engine.channelSetAttribute(track, engine::Attribute::TempoPercent, processed ? 10.0f : 0.0f);
            engine.channelSetAttribute(track, engine::Attribute::TempoPitch, processed ? -0.32f : 0.0f);
        }
        const double before = cpuSeconds();
        std::this_thread::sleep_for(std::chrono::duration<double>(playSeconds));
        const double share = (cpuSeconds() - before) / playSeconds;
        std::printf("mixing CPU, %s: %.1f %% of one core (underruns so far: %llu)\n",
                    processed ? "tempo +10 %, pitch -0.32 on 3 tracks" : "3 tracks unprocessed",
                    share * 100.0, static_cast<unsigned long long>(engine.outputUnderruns()));
    }
    core::freeArchiveTracks(engine, set);
    engine.free();
    fs::remove_all(work);
    return 0;
}
