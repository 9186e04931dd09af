#include "support/AudioFixtures.h"

#include "support/ProcessRunner.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <sndfile.h>

namespace sonavel::testsupport {

const Chord& aMajorChord() {
    // A2 C#3 E3 A3 C#4 E4 A4 C#5 E5 A5 E6
    static const Chord chord{-24, -20, -17, -12, -8, -5, 0, 4, 7, 12, 19};
    return chord;
}

Signal tunedChord(double referenceHz, const Chord& chord, double seconds, int rate, int channels,
                  float gain) {
    Signal signal;
    signal.rate = rate;
    signal.channels = channels;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    signal.samples.assign(frames * static_cast<std::size_t>(channels), 0.0f);
    const double nyquist = rate / 2.0;
    const double harmonicLevel[] = {1.0, 0.5, 0.25};
    double total = 0.0;
    for (std::size_t note = 0; note < chord.size(); ++note) {
        for (double level : harmonicLevel) {
            total += level;
        }
    }
    const double scale = total > 0.0 ? gain / total : 0.0;
    for (int semitones : chord) {
        const double fundamental = referenceHz * std::pow(2.0, semitones / 12.0);
        for (int h = 0; h < 3; ++h) {
            const double frequency = fundamental * (h + 1);
            if (frequency >= nyquist) {
                continue;
            }
            const double step = 2.0 * std::numbers::pi * frequency / rate;
            const double amplitude = scale * harmonicLevel[h];
            for (std::size_t i = 0; i < frames; ++i) {
                const auto value = static_cast<float>(amplitude * std::sin(step * static_cast<double>(i)));
                for (int c = 0; c < channels; ++c) {
                    signal.samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] +=
                        value;
                }
            }
        }
    }
    return signal;
}

Signal silence(double seconds, int rate, int channels) {
    Signal signal;
    signal.rate = rate;
    signal.channels = channels;
    signal.samples.assign(static_cast<std::size_t>(seconds * rate) * static_cast<std::size_t>(channels),
                          0.0f);
    return signal;
}

void append(Signal& head, const Signal& tail) {
    head.samples.insert(head.samples.end(), tail.samples.begin(), tail.samples.end());
}

namespace {

bool writeWithFormat(const std::string& path, const Signal& signal, int format) {
    SF_INFO info{};
    info.samplerate = signal.rate;
    info.channels = signal.channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    const auto frames = static_cast<sf_count_t>(signal.frames());
    const sf_count_t written = sf_writef_float(file, signal.samples.data(), frames);
    return sf_close(file) == 0 && written == frames;
}

} // namespace

bool writeWav(const std::string& path, const Signal& signal, WavSamples format) {
    return writeWithFormat(
        path, signal, SF_FORMAT_WAV | (format == WavSamples::Float32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16));
}

bool writeSoundFile(const std::string& path, const Signal& signal, SoundFileKind kind) {
    return writeWithFormat(path, signal,
                           kind == SoundFileKind::Flac ? (SF_FORMAT_FLAC | SF_FORMAT_PCM_16)
                                                       : (SF_FORMAT_OGG | SF_FORMAT_VORBIS));
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> randomBytes(std::size_t count, std::uint32_t seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(byte(generator));
    }
    return bytes;
}

bool truncateCopy(const std::string& source, const std::string& target, std::size_t keep) {
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        return false;
    }
    std::vector<char> bytes(keep);
    in.read(bytes.data(), static_cast<std::streamsize>(keep));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string lamePath() {
    return findOnPath("lame");
}

bool encodeMp3(const std::string& wavPath, const std::string& mp3Path) {
    const std::string lame = lamePath();
    if (lame.empty()) {
        return false;
    }
    const ProcessOutput output = runProgram({lame, "--quiet", "-b", "128", wavPath, mp3Path});
    return output.exitCode == 0;
}

} // namespace sonavel::testsupport
