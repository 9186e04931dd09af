/*
 * Generates audio files in a temporary folder owned by the fixture object, and measures the
 * frequency of samples a test has obtained. The returned paths are usable while that object lives,
 * since its destructor deletes the folder. Sines in WAV form go through the general WAV writer,
 * while the MP3 writer drives libsndfile itself because its format may be unavailable. A WAV that
 * cannot be opened throws, whereas an MP3 that cannot be written yields an empty path.
 */
#include "AudioFixtures.h"

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace sonavel::engine::test {

// The process id keeps test processes running side by side apart, and the random number separates
// fixtures within one process.
AudioFixtures::AudioFixtures() {
    std::random_device rd;
    m_dir = std::filesystem::temp_directory_path() /
            ("sonavel-engine-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(m_dir);
}

AudioFixtures::~AudioFixtures() {
    // With an error code, remove_all() reports failure instead of throwing, which would end the
    // program if it happened in a destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

std::string AudioFixtures::writeWav(const std::string& name, int rate, int chans, std::int64_t frames,
                                    int subtype, const std::function<float(std::int64_t, int)>& sample) {
    const auto path = (m_dir / name).string();
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = chans;
    info.format = SF_FORMAT_WAV | subtype;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        throw std::runtime_error("cannot write fixture " + path);
    std::vector<float> block;
    // Writes in blocks so that memory stays small for long files: 10000 frames go out as 4096,
    // 4096 and 1808. The callback receives the frame number within the whole file, so a wave
    // continues smoothly across blocks.
    for (std::int64_t start = 0; start < frames; start += 4096) {
        const std::int64_t n = std::min<std::int64_t>(4096, frames - start);
        block.resize(static_cast<std::size_t>(n * chans));
        for (std::int64_t i = 0; i < n; ++i)
            for (int c = 0; c < chans; ++c)
                block[static_cast<std::size_t>(i * chans + c)] = sample(start + i, c);
        // The length is in frames, not single samples; libsndfile multiplies by the channel count.
        sf_writef_float(file, block.data(), n);
    }
    sf_close(file);
    return path;
}

std::string AudioFixtures::writeSine(const std::string& name, double hz, double seconds, int chans,
                                     float amplitude, int subtype) {
    const int rate = 44100;
    return writeWav(
        name, rate, chans, static_cast<std::int64_t>(seconds * rate), subtype, [=](std::int64_t n, int) {
            return amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * n / rate));
        });
}

std::string AudioFixtures::writeMp3Sine(const std::string& name, double hz, double seconds) {
    const auto path = (m_dir / name).string();
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    // Whether MP3 is supported depends on how libsndfile was built, so this is asked before a file
    // is created.
    if (!sf_format_check(&info))
        return {};
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return {};
    const auto frames = static_cast<std::int64_t>(seconds * 44100);
    std::vector<float> samples(static_cast<std::size_t>(frames * 2));
    for (std::int64_t n = 0; n < frames; ++n)
        samples[static_cast<std::size_t>(n * 2)] = samples[static_cast<std::size_t>(n * 2 + 1)] =
            0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * n / 44100));
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    return path;
}

std::string AudioFixtures::writeBytes(const std::string& name, const std::vector<unsigned char>& bytes) {
    const auto path = (m_dir / name).string();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

double measurePeakHz(const std::vector<float>& samples, double rate, double guessHz) {
    // DFT magnitudes one bin apart near the guess, Hann-windowed.
    const std::size_t n = samples.size();
    std::vector<double> windowed(n);
    // The Hann window fades both ends to lower the leakage from a tone that does not fit a whole
    // number of cycles.
    for (std::size_t i = 0; i < n; ++i)
        windowed[i] = samples[i] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n));
    const auto magnitude = [&](double hz) {
        double re = 0.0;
        double im = 0.0;
        const double w = 2.0 * std::numbers::pi * hz / rate;
        for (std::size_t i = 0; i < n; ++i) {
            re += windowed[i] * std::cos(w * i);
            im -= windowed[i] * std::sin(w * i);
        }
        // The small constant keeps the logarithm finite for silence.
        return std::log(std::hypot(re, im) + 1e-30);
    };
    // One second of samples gives 1 Hz steps, about 21 probes over the search range; a longer
    // input costs more probes as well as more work per probe.
    const double step = rate / static_cast<double>(n); // one bin
    double best = guessHz;
    double bestMag = -1e300;
    for (double hz = guessHz - 10.0; hz <= guessHz + 10.0; hz += step) {
        const double m = magnitude(hz);
        if (m > bestMag) {
            bestMag = m;
            best = hz;
        }
    }
    const double left = magnitude(best - step);
    const double right = magnitude(best + step);
    const double denom = left - 2.0 * bestMag + right;
    // Fits a parabola through the three log magnitudes and returns its top. With left 1, peak 3
    // and right 2, the denominator is -3 and the result moves a sixth of a step to the right,
    // towards the stronger neighbour. Equal magnitudes, as in silence, would divide by zero, so
    // the probed frequency is returned as it is.
    return denom == 0.0 ? best : best + 0.5 * step * (left - right) / denom;
}

} // namespace sonavel::engine::test
