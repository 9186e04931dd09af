// Shifts a WAV file with one of the engine's own shifters (grain or phase vocoder) and writes the result as
// float WAV, for tuning the shifter against the quality bench's ground truth without the codec.
//
// Usage: shift_file IN.wav OUT.wav SEMITONES [shifter=grain|pv grain=MS overlap=MS search=MS reach=MS rise=X
// frame=MS overlap-count=N attack=X keep=HZ]
#include "engine/shift/GrainShifter.h"
#include "engine/shift/VocoderShifter.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Reads the whole input into memory, lets the options overwrite the settings' defaults, then
// pushes the samples through the chosen shifter block by block and writes as many frames as it
// read. Usage errors return 2, file errors 1.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: shift_file IN.wav OUT.wav SEMITONES [shifter=grain|pv grain=MS overlap=MS "
                     "search=MS reach=MS rise=X frame=MS overlap-count=N attack=X keep=HZ]\n");
        return 2;
    }
    SF_INFO info{};
    SNDFILE* in = sf_open(argv[1], SFM_READ, &info);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const auto chans = static_cast<std::size_t>(info.channels);
    std::vector<float> all(static_cast<std::size_t>(info.frames) * chans);
    sf_readf_float(in, all.data(), info.frames);
    sf_close(in);

    // The same loop fills both sets, but only the one belonging to the chosen shifter is used, so
    // a vocoder option given with the grain shifter is accepted and has no effect.
    sonavel::engine::shift::GrainSettings settings;
    sonavel::engine::shift::VocoderSettings vocoder;
    std::string kind = "grain";
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto eq = arg.find('=');
        // An argument grain=40 splits into the key grain and the value 40. Without an equals sign
        // the whole argument is the key and the value is 0.
        const double value = eq == std::string::npos ? 0.0 : std::atof(arg.c_str() + eq + 1);
        const std::string key = arg.substr(0, eq);
        if (key == "shifter")
            kind = arg.substr(eq + 1);
        else if (key == "grain")
            settings.grainMs = value;
        else if (key == "overlap")
            settings.overlapMs = value;
        else if (key == "search")
            settings.searchMs = value;
        else if (key == "reach")
            settings.attackReachMs = value;
        else if (key == "rise")
            settings.attackRise = value;
        else if (key == "frame")
            vocoder.frameMs = value;
        else if (key == "overlap-count")
            vocoder.overlap = static_cast<std::size_t>(value);
        else if (key == "attack")
            vocoder.attackFraction = value;
        else if (key == "keep")
            vocoder.keepBelowHz = value;
        else {
            std::fprintf(stderr, "unknown setting %s\n", argv[i]);
            return 2;
        }
    }
    // 12 semitones give a ratio of 2, and -12 give 0.5.
    const double ratio = std::pow(2.0, std::atof(argv[3]) / 12.0);
    const auto rate = static_cast<std::uint32_t>(info.samplerate);
    std::unique_ptr<sonavel::engine::shift::Shifter> made;
    if (kind == "grain")
        made = std::make_unique<sonavel::engine::shift::GrainShifter>(
            ratio, rate, static_cast<std::uint32_t>(chans), settings);
    else if (kind == "pv")
        made = std::make_unique<sonavel::engine::shift::VocoderShifter>(
            ratio, rate, static_cast<std::uint32_t>(chans), vocoder);
    // The pointer is still null here when kind matched neither name.
    if (!made) {
        std::fprintf(stderr, "unknown shifter %s\n", kind.c_str());
        return 2;
    }
    auto& shifter = *made;
    std::vector<float> out;
    std::vector<float> chunk;
    const std::size_t frames = all.size() / chans;
    const std::size_t block = 4096;
    std::vector<float> silence(block * chans, 0.0f);
    // Output drives the loop, not input: out and all both count interleaved samples, and it runs
    // until out has at least as many. Once the input is used up, silence pushes out the frames the
    // shifter still holds.
    for (std::size_t at = 0; out.size() < all.size();) {
        if (at < frames) {
            // The last block may be short: 10000 frames go in as 4096, 4096 and 1808.
            const std::size_t n = std::min(block, frames - at);
            shifter.put(all.data() + at * chans, n);
            at += n;
        } else {
            shifter.put(silence.data(), block);
        }
        // The shifter counts frames while the vectors count floats, hence the factor chans. Only
        // the frames receive reports as delivered are appended.
        chunk.resize(shifter.available() * chans);
        const std::size_t got = shifter.receive(chunk.data(), shifter.available());
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<long>(got * chans));
    }
    // The last round can overshoot, so the surplus is cut to match the frame count written below.
    out.resize(all.size());

    SF_INFO outInfo{};
    outInfo.samplerate = info.samplerate;
    outInfo.channels = info.channels;
    // Float samples keep peaks above 1.0 that a 16-bit file would clip.
    outInfo.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(argv[2], SFM_WRITE, &outInfo);
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    sf_writef_float(file, out.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
    return 0;
}
