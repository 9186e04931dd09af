// Writes one synthetic song of the tuning evaluation set: a chord progression of harmonic
// notes at a known A4, with what the seed picks of: stiff-string inharmonicity, vibrato, a drum
// loop, a simple reverb, a silent lead-in, mono or stereo, 44.1 or 48 kHz.
// Usage: precise_make_synthetic OUT.wav A4_HZ SEED SECONDS
// Prints the variant chosen.

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct Variant {
    int rate = 44100;
    int channels = 2;
    double inharmonicity = 0.0; // B of f_h = h f0 sqrt((1 + B h^2) / (1 + B)): the fundamental on the note
    double vibratoCents = 0.0;
    bool drums = false;
    bool reverb = false;
    double leadIn = 0.0;
};

// Adds the note onto what mono already holds, so chords, melody and drums overlap by summing. It
// takes two random values for the vibrato and one per partial kept from the shared rng, so an
// extra draw here changes the notes after it.
void addNote(std::vector<double>& mono, int rate, double start, double length, double f0, double level,
             const Variant& v, std::mt19937& rng) {
    std::uniform_real_distribution<double> phase(0.0, kTwoPi);
    const auto first = static_cast<std::size_t>(start * rate);
    const auto count = static_cast<std::size_t>(length * rate);
    const double vibratoRate = 5.0 + 2.0 * std::uniform_real_distribution<double>(0, 1)(rng);
    const double vibratoPhase = phase(rng);
    const int partials = 10;
    for (int h = 1; h <= partials; ++h) {
        // With B = 0.0004 the tenth partial is stretched by sqrt(1.04 / 1.0004) = 1.0196, about 34
        // cents sharp of 10 f0.
        const double f = h * f0 * std::sqrt((1.0 + v.inharmonicity * h * h) / (1.0 + v.inharmonicity));
        // Partials rise with h, so the first one over the limit ends the loop. At 44100 Hz the
        // limit is 19845 Hz, and 35 cents of vibrato on top still stays under 22050 Hz, where it
        // would alias.
        if (f > 0.45 * rate) {
            break;
        }
        const double amplitude = level / std::pow(h, 1.2);
        double p = phase(rng);
        for (std::size_t i = 0; i < count && first + i < mono.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            const double cents = v.vibratoCents * std::sin(kTwoPi * vibratoRate * t + vibratoPhase);
            // The phase is summed step by step because the vibrato moves the frequency;
            // multiplying the momentary frequency by t would make the pitch swing grow with time.
            p += kTwoPi * f * std::exp2(cents / 1200.0) / rate;
            // A 20 ms fade-in, a decay that is faster for higher partials, and a 50 ms fade-out
            // towards the note's end, which avoids clicks.
            const double envelope = std::min(1.0, t / 0.02) * std::exp(-t * (0.6 + 0.15 * h)) *
                                    std::min(1.0, (length - t) / 0.05);
            mono[first + i] += amplitude * envelope * std::sin(p);
        }
    }
}

// The parameter seconds is the time at which the drums end, not a duration counted from the start.
// Each hit lasts 0.25 s, half a beat, so it is over before the next begins.
void addDrums(std::vector<double>& mono, int rate, double from, double seconds, double level,
              std::mt19937& rng) {
    std::normal_distribution<double> noise(0.0, 1.0);
    const double beat = 0.5;
    for (double t0 = from; t0 < seconds; t0 += beat) {
        const bool kick = static_cast<int>((t0 - from) / beat) % 2 == 0;
        const auto first = static_cast<std::size_t>(t0 * rate);
        double phase = 0.0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(0.25 * rate) && first + i < mono.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            double s = 0.0;
            if (kick) {
                phase += kTwoPi * (50.0 + 100.0 * std::exp(-t * 30.0)) / rate;
                s = std::sin(phase) * std::exp(-t * 12.0);
            } else {
                s = noise(rng) * std::exp(-t * 25.0) * 0.6;
            }
            s += noise(rng) * std::exp(-t * 80.0) * 0.3; // hi-hat click
            mono[first + i] += level * s;
        }
    }
}

// Four feedback combs run side by side on the dry signal, each repeating it after its own lag at
// 0.8 of the level; 0.0297 s is 1309 samples at 44100 Hz. The buffer keeps its length, so the tail
// is cut at the song's end.
void addReverb(std::vector<double>& mono, int rate) {
    const double delays[] = {0.0297, 0.0371, 0.0411, 0.0437};
    std::vector<double> wet(mono.size(), 0.0);
    for (double d : delays) {
        const auto lag = static_cast<std::size_t>(d * rate);
        std::vector<double> comb(mono.size(), 0.0);
        for (std::size_t i = 0; i < mono.size(); ++i) {
            comb[i] = mono[i] + (i >= lag ? 0.8 * comb[i - lag] : 0.0);
            wet[i] += 0.25 * comb[i];
        }
    }
    // Mixed only after all four combs have read the dry signal. Each comb passes its input
    // straight through, so the first arrival keeps its level: 0.7 + 0.3 * 4 * 0.25 = 1.
    for (std::size_t i = 0; i < mono.size(); ++i) {
        mono[i] = 0.7 * mono[i] + 0.3 * wet[i];
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s OUT.wav A4_HZ SEED SECONDS\n", argv[0]);
        return 2;
    }
    const double a4 = std::atof(argv[2]);
    std::mt19937 rng(static_cast<unsigned>(std::atoi(argv[3])));
    const double seconds = std::atof(argv[4]);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Variant v;
    v.rate = unit(rng) < 0.3 ? 48000 : 44100;
    v.channels = unit(rng) < 0.3 ? 1 : 2;
    // The second draw happens only when the first one passes, which shifts the random sequence for
    // everything after it. Reordering these draws would change the song a seed produces.
    v.inharmonicity = unit(rng) < 0.3 ? 0.0004 * unit(rng) : 0.0;
    v.vibratoCents = unit(rng) < 0.4 ? 10.0 + 25.0 * unit(rng) : 0.0;
    v.drums = unit(rng) < 0.5;
    v.reverb = unit(rng) < 0.5;
    v.leadIn = unit(rng) < 0.3 ? 5.0 * unit(rng) : 0.0;

    std::vector<double> mono(static_cast<std::size_t>(seconds * v.rate), 0.0);
    const int key = static_cast<int>(rng() % 12);
    const int progression[] = {0, 7, 9, 5, 0, 5, 7, 0};
    const double chordSeconds = 2.0;
    int index = 0;
    // Only whole chords are placed: 10 s with a 1 s lead-in gives four, starting at 1, 3, 5 and 7
    // s.
    for (double t = v.leadIn; t + chordSeconds <= seconds; t += chordSeconds, ++index) {
        const int root = key + progression[index % 8] - 24; // semitones from A4
        const bool minor = progression[index % 8] == 9;
        for (int n : {0, minor ? 3 : 4, 7, 12}) {
            addNote(mono, v.rate, t, chordSeconds, a4 * std::exp2((root + n) / 12.0), 0.12, v, rng);
        }
        // A melody note on each beat, an octave or two up.
        for (int beat = 0; beat < 4; ++beat) {
            const int step = static_cast<int>(rng() % 8);
            const int scale[] = {0, 2, 4, 5, 7, 9, 11, 12};
            addNote(mono, v.rate, t + beat * 0.5, 0.5, a4 * std::exp2((key + scale[step] + 3 - 9) / 12.0),
                    0.15, v, rng);
        }
    }
    if (v.drums) {
        double peak = 0.0;
        for (double s : mono) {
            peak = std::max(peak, std::abs(s));
        }
        // The level is twice the peak of the notes alone, measured before the drums are added.
        // Starting at the lead-in's end keeps the lead-in silent.
        addDrums(mono, v.rate, v.leadIn, seconds, 2.0 * peak, rng);
    }
    if (v.reverb) {
        addReverb(mono, v.rate);
    }
    // The tiny floor keeps the division below defined when no chord fitted and the whole buffer is
    // zero.
    double peak = 1e-9;
    for (double s : mono) {
        peak = std::max(peak, std::abs(s));
    }
    std::vector<float> out(mono.size() * static_cast<std::size_t>(v.channels));
    for (std::size_t i = 0; i < mono.size(); ++i) {
        for (int c = 0; c < v.channels; ++c) {
            out[i * static_cast<std::size_t>(v.channels) + static_cast<std::size_t>(c)] =
                static_cast<float>(0.9 * mono[i] / peak);
        }
    }
    SF_INFO info{};
    info.samplerate = v.rate;
    info.channels = v.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(argv[1], SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    sf_writef_float(file, out.data(), static_cast<sf_count_t>(mono.size()));
    sf_close(file);
    std::printf("%dHz-%s%s%s%s%s%s\n", v.rate, v.channels == 1 ? "mono" : "stereo",
                v.inharmonicity > 0 ? "-stiff" : "", v.vibratoCents > 0 ? "-vibrato" : "",
                v.drums ? "-drums" : "", v.reverb ? "-reverb" : "", v.leadIn > 0 ? "-leadin" : "");
    return 0;
}
