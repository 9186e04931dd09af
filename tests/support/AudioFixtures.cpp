/*
 * Generates, stores and measures audio for the tests. Generators return a Signal with interleaved
 * float samples, which the writers pass to libsndfile or which tests process directly. The
 * measuring functions work on plain sample vectors and recover a frequency, a pitch distance or
 * the largest jump between neighbouring samples. Results depend only on the arguments, except
 * where files or an external encoder are involved.
 */
#include "support/AudioFixtures.h"

#include "support/ProcessRunner.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <sndfile.h>

namespace sonavel::testsupport {

// The notes are semitone distances from A4. The chord is static, so the returned reference stays
// valid.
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
    // The levels of all partials are added up so that their amplitudes together equal `gain`, and
    // no sample can exceed it. Eleven notes of 1.75 each make 19.25. Partials skipped later still
    // count here, which only makes the result quieter. An empty chord has a total of 0 and gives
    // silence instead of a division by zero.
    double total = 0.0;
    for (std::size_t note = 0; note < chord.size(); ++note) {
        for (double level : harmonicLevel) {
            total += level;
        }
    }
    const double scale = total > 0.0 ? gain / total : 0.0;
    for (int semitones : chord) {
        // Twelve semitones double the frequency: with a 440 Hz reference, -12 gives 220 Hz.
        const double fundamental = referenceHz * std::pow(2.0, semitones / 12.0);
        for (int h = 0; h < 3; ++h) {
            const double frequency = fundamental * (h + 1);
            // A partial at or above half the sample rate would fold back as a false lower tone.
            if (frequency >= nyquist) {
                continue;
            }
            const double step = 2.0 * std::numbers::pi * frequency / rate;
            const double amplitude = scale * harmonicLevel[h];
            for (std::size_t i = 0; i < frames; ++i) {
                // The phase is computed from the frame number and not added up, so rounding errors
                // do not build up over a long signal.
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

Signal sine(double hz, double seconds, int rate, int channels, float amplitude) {
    // The channel argument is ignored, so all channels carry the same sine.
    return generated(rate, channels, static_cast<std::int64_t>(seconds * rate), [=](std::int64_t n, int) {
        return amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * n / rate));
    });
}

// Counts whole periods between the first and the last rising zero crossing. This suits a steady,
// simple tone; a wave that crosses zero upwards more than once a period would read too high.
double zeroCrossingHz(const std::vector<float>& interleaved, std::size_t from, std::size_t to, double rate,
                      std::size_t chans, std::size_t chan) {
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        const double a = interleaved[(i - 1) * chans + chan];
        const double b = interleaved[i * chans + chan];
        // Zero counts as the upper side only, so a sample of exactly 0 yields one crossing and not
        // two.
        if (a < 0.0 && b >= 0.0) {
            // The crossing is placed between the two samples by a straight line: from -0.1 to 0.3
            // it lies 0.1 / 0.4 = 0.25 of a frame after the first.
            const double at = static_cast<double>(i - 1) + a / (a - b);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    // n crossings enclose n - 1 periods: 441 crossings spread over 44100 frames at 44100 Hz are
    // 440 Hz. One crossing or none gives no period, and the result is 0.
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

// The result is positive above the reference and negative below it, with 1200 to an octave; 432
// against 440 Hz gives about -31.77. Both arguments must be greater than zero.
double centsFrom(double hz, double reference) {
    return 1200.0 * std::log2(hz / reference);
}

Signal clickTrack(double bpm, double seconds, int rate) {
    const double beat = 60.0 / bpm;
    return generated(rate, 2, static_cast<std::int64_t>(seconds * rate), [=](std::int64_t n, int) {
        const double t = static_cast<double>(n) / rate;
        // The position within the beat comes from absolute time, so beats that are not a whole
        // number of frames do not drift. At 120 bpm it restarts every 0.5 s.
        const double sinceBeat = std::fmod(t, beat);
        double v = 0.05 * std::sin(2.0 * std::numbers::pi * 220.0 * t);
        // The click starts at phase 0 and has decayed to exp(-4.8), under 1 percent, when it is
        // cut at 40 ms, so neither end adds a hard step.
        if (sinceBeat < 0.04)
            v += 0.7 * std::exp(-sinceBeat * 120.0) * std::sin(2.0 * std::numbers::pi * 1500.0 * sinceBeat);
        return static_cast<float>(v);
    });
}

// Calls `sample` in playing order, frame by frame and channel by channel, so a callable may carry
// state from one call to the next.
Signal generated(int rate, int channels, std::int64_t frames,
                 const std::function<float(std::int64_t, int)>& sample) {
    Signal signal;
    signal.rate = rate;
    signal.channels = channels;
    signal.samples.resize(static_cast<std::size_t>(frames * channels));
    for (std::int64_t n = 0; n < frames; ++n) {
        for (int c = 0; c < channels; ++c) {
            signal.samples[static_cast<std::size_t>(n * channels + c)] = sample(n, c);
        }
    }
    return signal;
}

// Only the samples are joined and the head's format stays. Both signals need the same rate and
// channel count, or the tail plays at the wrong speed or in the wrong channels.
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
    // This call counts frames, not single samples, so the result is compared with the frame count.
    const sf_count_t written = sf_writef_float(file, signal.samples.data(), frames);
    // Closing comes first in the condition, so the file is closed even after a short write.
    // Success needs both.
    return sf_close(file) == 0 && written == frames;
}

} // namespace

bool writeWav(const std::string& path, const Signal& signal, WavSamples format) {
    return writeWithFormat(
        path, signal, SF_FORMAT_WAV | (format == WavSamples::Float32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16));
}

bool writeSoundFile(const std::string& path, const Signal& signal, SoundFileKind kind) {
    switch (kind) {
    case SoundFileKind::Flac:
        return writeWithFormat(path, signal, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    case SoundFileKind::Ogg:
        return writeWithFormat(path, signal, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    case SoundFileKind::Mp3:
        return writeWithFormat(path, signal, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
    }
    // Reached only by a value that is none of the kinds above.
    return false;
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> randomBytes(std::size_t count, std::uint32_t seed) {
    // The caller's seed fixes the sequence, so a failing test can be repeated with the same bytes.
    std::mt19937 generator(seed);
    // The distribution is over int because the standard does not allow it for 8-bit types.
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
    // A source shorter than `keep` is copied whole, since the buffer shrinks to what was really
    // read.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string lamePath() {
    return findOnPath("lame");
}

// False means either that the encoder is not on the path or that it failed.
bool encodeMp3(const std::string& wavPath, const std::string& mp3Path) {
    const std::string lame = lamePath();
    if (lame.empty()) {
        return false;
    }
    const ProcessOutput output = runProgram({lame, "--quiet", "-b", "128", wavPath, mp3Path});
    return output.exitCode == 0;
}

double measurePeakHz(const std::vector<float>& samples, double rate, double guessHz) {
    // DFT magnitudes one bin apart near the guess, Hann-windowed.
    const std::size_t n = samples.size();
    std::vector<double> windowed(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The window fades both ends to zero, so a tone that does not fit a whole number of
        // periods spreads less into neighbouring bins.
        windowed[i] = samples[i] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n));
    }
    const auto magnitude = [&](double hz) {
        double re = 0.0;
        double im = 0.0;
        const double w = 2.0 * std::numbers::pi * hz / rate;
        for (std::size_t i = 0; i < n; ++i) {
            re += windowed[i] * std::cos(w * i);
            im -= windowed[i] * std::sin(w * i);
        }
        // The logarithm makes the peak close to a parabola, which the last step relies on. The
        // tiny constant keeps silence from giving minus infinity.
        return std::log(std::hypot(re, im) + 1e-30);
    };
    const double step = rate / static_cast<double>(n); // one bin
    double best = guessHz;
    double bestMag = -1e300;
    // Only 10 Hz to each side of the guess is searched, so the guess must be that close. One
    // second of samples gives 1 Hz steps and about 21 probes, each running over all samples.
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
    // Takes the top of the parabola through the best bin and its neighbours. With log levels of
    // -1, 0 and -3 the offset is 0.5 * 2 / -4 = -0.25 of a bin, towards the louder side. Three
    // equal levels have no top, so the bin itself is returned.
    return denom == 0.0 ? best : best + 0.5 * step * (left - right) / denom;
}

// `from` must be at least 1, because each frame is compared with the one before it. A click or gap
// shows up as a step larger than the tone itself makes.
float largestLeftStep(const std::vector<float>& stereo, std::size_t from, std::size_t to) {
    float largest = 0.0f;
    for (std::size_t i = from; i < to; ++i)
        largest = std::max(largest, std::fabs(stereo[i * 2] - stereo[(i - 1) * 2]));
    return largest;
}

} // namespace sonavel::testsupport
