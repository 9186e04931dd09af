// Writes a synthetic song for the measurement benchmark: a slowly changing chord over A4 = 440 Hz
// with a little noise, 44.1 kHz 16-bit stereo WAV, of any length in minutes.
// Usage: measure_make_song OUT.wav MINUTES

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <sndfile.h>
#include <vector>

// Fills one two-second block at a time with a seven-note chord, each note a sine plus a weaker
// octave, and writes it until the requested length is reached. The block is interleaved stereo,
// and written counts frames, not samples; it sets both the time of the next block and how much is
// left. The exit code is 2 for bad arguments and 1 when the file can't be opened or closed
// properly.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUT.wav MINUTES\n", argv[0]);
        return 2;
    }
    const double minutes = std::atof(argv[2]);
    // Negated so that NaN is refused too; text that isn't a number becomes 0 in atof and ends here
    // as well.
    if (!(minutes > 0.0 && minutes <= 120.0)) {
        std::fprintf(stderr, "MINUTES must be between 0 and 120\n");
        return 2;
    }
    constexpr int kRate = 44100;
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(argv[1], SFM_WRITE, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    // Four chords of two seconds each, cycling: A, D, E, F#m (semitones from A4).
    const std::vector<std::vector<int>> chords = {{-24, -12, -8, -5, 0, 4, 7},
                                                  {-19, -7, -3, 0, 5, 9, 12},
                                                  {-17, -5, -1, 2, 7, 11, 14},
                                                  {-15, -3, 0, 4, 9, 12, 16}};
    const auto totalFrames = static_cast<long long>(minutes * 60.0 * kRate);
    constexpr int kChordFrames = 2 * kRate;
    // The fixed seed gives the same noise on each run, so the same MINUTES gives the same samples.
    std::mt19937 noise(1);
    std::normal_distribution<float> hiss(0.0f, 0.002f);
    std::vector<float> block(static_cast<std::size_t>(kChordFrames) * 2);
    long long written = 0;
    for (long long chordIndex = 0; written < totalFrames; ++chordIndex) {
        const auto& chord = chords[static_cast<std::size_t>(chordIndex % 4)];
        for (int i = 0; i < kChordFrames; ++i) {
            // Time runs on across blocks, so a note shared by two neighbouring chords keeps its
            // phase at the change.
            const double t = static_cast<double>(written + i) / kRate;
            // Full level at both ends of the block and 0.2 in its middle, so the level is
            // continuous where chords meet.
            const double envelope = 0.6 + 0.4 * std::cos(2.0 * std::numbers::pi * i / kChordFrames);
            double left = 0.0;
            double right = 0.0;
            for (std::size_t n = 0; n < chord.size(); ++n) {
                const double f = 440.0 * std::pow(2.0, chord[n] / 12.0);
                const double tone =
                    std::sin(2.0 * std::numbers::pi * f * t) + 0.3 * std::sin(4.0 * std::numbers::pi * f * t);
                (n % 2 == 0 ? left : right) += tone;
                (n % 2 == 0 ? right : left) += 0.5 * tone;
            }
            block[2 * static_cast<std::size_t>(i)] = static_cast<float>(0.06 * envelope * left) + hiss(noise);
            block[2 * static_cast<std::size_t>(i) + 1] =
                static_cast<float>(0.06 * envelope * right) + hiss(noise);
        }
        // Cuts the last block: 0.75 minutes is 1984500 frames, 22 full blocks of 88200 and then
        // 44100.
        const long long frames = std::min<long long>(kChordFrames, totalFrames - written);
        sf_writef_float(file, block.data(), frames);
        written += frames;
    }
    return sf_close(file) == 0 ? 0 : 1;
}
