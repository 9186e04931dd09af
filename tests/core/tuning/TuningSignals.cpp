/*
 * Synthesizes test audio whose tuning is known in advance, plus the cent arithmetic for judging a
 * measured tuning. Each generator builds one mono track in double precision, and spread then
 * copies it into interleaved float channels. Tones may be mixed with a drum track whose level is
 * set relative to theirs. The random generators have fixed seeds or one derived from the tuning,
 * so the same arguments repeat the same signal.
 */
#include "TuningSignals.h"

#include <cmath>
#include <numbers>
#include <random>

namespace sonavel::core::tuningtest {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

double rms(const std::vector<double>& mono) {
    double sum = 0.0;
    for (double s : mono) {
        sum += s * s;
    }
    return mono.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(mono.size()));
}

std::vector<double> drumMono(std::size_t frames, int rate, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> mono(frames, 0.0);
    const auto beat = static_cast<std::size_t>(0.25 * rate); // eighths at 120 bpm
    // Four steps of 0.25 s make a one-second pattern: kick, hi-hat alone, snare, hi-hat alone. The
    // last step is cut where the track ends.
    for (std::size_t start = 0, n = 0; start < frames; start += beat, ++n) {
        double phase = 0.0;
        for (std::size_t i = 0; i < beat && start + i < frames; ++i) {
            const double t = static_cast<double>(i) / rate;
            double s = 0.3 * noise(rng) * std::exp(-t * 60.0); // hi-hat on every eighth
            if (n % 4 == 0) {                                  // kick: a falling sine
                // The frequency falls from 155 Hz towards 45 Hz, so the phase is summed sample by
                // sample; multiplying the current frequency by the time would give a different
                // pitch.
                phase += kTwoPi * (45.0 + 110.0 * std::exp(-t * 25.0)) / rate;
                s += std::sin(phase) * std::exp(-t * 10.0);
            } else if (n % 4 == 2) { // snare: noise and a short body
                s += 0.8 * noise(rng) * std::exp(-t * 18.0) +
                     0.4 * std::sin(kTwoPi * 190.0 * t) * std::exp(-t * 30.0);
            }
            mono[start + i] += s;
        }
    }
    return mono;
}

TestSignal spread(const std::vector<double>& mono, int rate, int channels) {
    TestSignal signal;
    signal.rate = rate;
    signal.channels = channels;
    signal.samples.resize(mono.size() * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < mono.size(); ++i) {
        for (int c = 0; c < channels; ++c) {
            signal.samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<float>(mono[i]);
        }
    }
    return signal;
}

} // namespace

TestSignal harmonicNotes(double a4, const std::vector<int>& semitones, const ToneOptions& options) {
    const auto frames = static_cast<std::size_t>(options.seconds * options.rate);
    std::vector<double> mono(frames, 0.0);
    // Seeding from the tuning gives each reference its own repeatable set of phases.
    std::mt19937 rng(static_cast<std::uint32_t>(a4 * 1000.0));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double top = options.partials;
    // Chosen so that sqrt(1 + stretch * top^2) equals 1 + inharmonicity. With 0.01 and 10 partials
    // stretch is 0.000201, and the tenth partial ends up about 0.99 % sharp. Dividing by 1 +
    // stretch below keeps the first partial exactly at f0, so the tuning itself does not move.
    const double stretch =
        options.inharmonicity > 0.0 ? (std::pow(1.0 + options.inharmonicity, 2.0) - 1.0) / (top * top) : 0.0;
    for (int semitone : semitones) {
        const double f0 = a4 * std::exp2(semitone / 12.0);
        // Drawn once per note, so all its partials swing together and keep their frequency ratios.
        const double vibratoPhase = kTwoPi * unit(rng);
        for (int h = 1; h <= options.partials; ++h) {
            const double f = h * f0 * std::sqrt((1.0 + stretch * h * h) / (1.0 + stretch));
            // Stays clear of half the sample rate, above which partials would fold back as false
            // tones. Partials rise with h, so the rest can be dropped as well.
            if (f >= 0.45 * options.rate) {
                break;
            }
            const double amplitude = 0.1 / h;
            double phase = kTwoPi * unit(rng);
            const double step = kTwoPi * f / options.rate;
            for (std::size_t i = 0; i < frames; ++i) {
                if (options.vibratoCents != 0.0) {
                    const double t = static_cast<double>(i) / options.rate;
                    const double cents =
                        options.vibratoCents * std::sin(kTwoPi * options.vibratoHz * t + vibratoPhase);
                    phase += step * std::exp2(cents / 1200.0);
                } else {
                    phase += step;
                }
                mono[i] += amplitude * std::sin(phase);
            }
        }
    }
    if (options.drums) {
        const std::vector<double> drums = drumMono(frames, options.rate, 7);
        // Equal RMS levels first, then the requested difference: 6 dB makes the drums about twice
        // the amplitude of the tones.
        const double gain = rms(mono) / rms(drums) * std::pow(10.0, options.drumsAboveDb / 20.0);
        for (std::size_t i = 0; i < frames; ++i) {
            mono[i] += gain * drums[i];
        }
    }
    double peak = 0.0;
    for (double s : mono) {
        peak = std::max(peak, std::abs(s));
    }
    // Done after mixing, so tones and drums shrink together and keep their ratio. Quieter signals
    // are left as they are.
    if (peak > 0.9) {
        for (double& s : mono) {
            s *= 0.9 / peak;
        }
    }
    return spread(mono, options.rate, options.channels);
}

TestSignal whiteNoise(double seconds, int rate, int channels, double level) {
    std::mt19937 rng(11);
    // The level is the standard deviation, not a peak, so single samples go well beyond it.
    std::normal_distribution<double> noise(0.0, level);
    std::vector<double> mono(static_cast<std::size_t>(seconds * rate));
    for (double& s : mono) {
        s = noise(rng);
    }
    return spread(mono, rate, channels);
}

TestSignal drumLoop(double seconds, int rate, int channels) {
    std::vector<double> mono = drumMono(static_cast<std::size_t>(seconds * rate), rate, 5);
    for (double& s : mono) {
        s *= 0.4;
    }
    return spread(mono, rate, channels);
}

double foldedCentsFrom440(double a4) {
    const double cents = 1200.0 * std::log2(a4 / 440.0);
    // Folds into the range from -50 up to but not including 50, since a tuning a whole semitone
    // away has the same notes. 432 Hz gives about -31.8, while 415 Hz is at -101.3 and folds to
    // -1.3.
    return cents - 100.0 * std::floor((cents + 50.0) / 100.0);
}

double circularCents(double a, double b) {
    const double d = a - b;
    // Distance around a circle of 100 cents, so at most 50: for 49 and -49 the difference of 98
    // folds to -2, and the result is 2.
    return std::abs(d - 100.0 * std::floor((d + 50.0) / 100.0));
}

} // namespace sonavel::core::tuningtest
