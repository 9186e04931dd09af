// Synthesises a deterministic piece of music for the conversion benches: a chord progression
// of notes with harmonics and envelopes, a bass line, a kick, a snare and a metallic hi-hat.
// Every frequency is multiplied by FACTOR while all timing stays identical, so the piece at
// FACTOR 2^(-0.32/12) is the exact ground truth of a -0.32 semitone shift of FACTOR 1.
//
// Usage: convert_make_music OUT.wav SECONDS [FACTOR] [loud|normal|tone]
//   loud: a master pushed into a brickwall at full scale (peaks at 0.999);
//   tone: a steady 440 Hz x FACTOR sine (for tuning figures).
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

struct Voice {
    double start, length, hz, gain, pan;
    int harmonics;
};

double noteHz(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

void addNote(std::vector<float>& out, const Voice& v, double factor) {
    const auto first = static_cast<std::size_t>(v.start * kRate);
    const auto count = static_cast<std::size_t>((v.length + 0.6) * kRate);
    for (std::size_t i = 0; i < count && (first + i) * 2 + 1 < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Attack 8 ms, decay to 60 % over 150 ms, release 0.6 s after the note's length.
        double env = t < 0.008 ? t / 0.008 : 0.6 + 0.4 * std::exp(-(t - 0.008) / 0.15);
        if (t > v.length)
            env *= std::exp(-(t - v.length) / 0.12);
        double s = 0.0;
        for (int h = 1; h <= v.harmonics; ++h) {
            const double f = v.hz * factor * h;
            if (f > 18000.0)
                break;
            s += std::sin(2.0 * kPi * f * t + 0.3 * h) / (h * 1.3) * std::exp(-t * 0.8 * (h - 1));
        }
        const double x = s * env * v.gain;
        out[(first + i) * 2] += static_cast<float>(x * (1.0 - v.pan));
        out[(first + i) * 2 + 1] += static_cast<float>(x * v.pan);
    }
}

void addKick(std::vector<float>& out, double start, double factor) {
    const auto first = static_cast<std::size_t>(start * kRate);
    double phase = 0.0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(0.35 * kRate) && (first + i) * 2 + 1 < out.size();
         ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double hz = (50.0 + 100.0 * std::exp(-t / 0.04)) * factor;
        phase += 2.0 * kPi * hz / kRate;
        const double x = 0.7 * std::sin(phase) * std::exp(-t / 0.12);
        out[(first + i) * 2] += static_cast<float>(x);
        out[(first + i) * 2 + 1] += static_cast<float>(x);
    }
}

// Metallic hats and snares as sums of fixed inharmonic partials, so they shift exactly too.
void addMetal(std::vector<float>& out, double start, double factor, const std::vector<double>& partials,
              double decay, double gain) {
    const auto first = static_cast<std::size_t>(start * kRate);
    for (std::size_t i = 0;
         i < static_cast<std::size_t>(decay * 6 * kRate) && (first + i) * 2 + 1 < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double s = 0.0;
        for (std::size_t k = 0; k < partials.size(); ++k)
            s += std::sin(2.0 * kPi * partials[k] * factor * t + static_cast<double>(k));
        const double x = gain * s / std::sqrt(static_cast<double>(partials.size())) * std::exp(-t / decay);
        out[(first + i) * 2] += static_cast<float>(x * 0.8);
        out[(first + i) * 2 + 1] += static_cast<float>(x);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT.wav SECONDS [FACTOR] [loud|normal|tone]\n", argv[0]);
        return 2;
    }
    const double seconds = std::atof(argv[2]);
    const double factor = argc > 3 ? std::atof(argv[3]) : 1.0;
    const std::string mode = argc > 4 ? argv[4] : "normal";
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate) * 2, 0.0f);

    if (mode == "tone") {
        for (std::size_t i = 0; i < out.size() / 2; ++i) {
            const auto x = static_cast<float>(
                0.5 * std::sin(2.0 * kPi * 440.0 * factor * static_cast<double>(i) / kRate));
            out[i * 2] = x;
            out[i * 2 + 1] = x;
        }
    } else {
        std::mt19937 rng(1234);
        std::uniform_real_distribution<double> hat(5000.0, 14000.0), snare(180.0, 4000.0);
        std::vector<double> hatPartials(40), snarePartials(60);
        for (auto& p : hatPartials)
            p = hat(rng);
        for (auto& p : snarePartials)
            p = snare(rng);
        const int progression[4][3] = {{0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}}; // A, F#m, D, E
        const double beat = 60.0 / 112.0;
        for (int bar = 0; bar * 4 * beat < seconds; ++bar) {
            const double t0 = bar * 4 * beat;
            const auto& chord = progression[bar % 4];
            for (int n = 0; n < 3; ++n)
                addNote(out, {t0, 4 * beat * 0.9, noteHz(chord[n] - 12), 0.10, 0.3 + 0.2 * n, 8}, factor);
            addNote(out, {t0, 2 * beat, noteHz(chord[0] - 24), 0.22, 0.5, 6}, factor);
            addNote(out, {t0 + 2 * beat, 2 * beat, noteHz(chord[2] - 24), 0.22, 0.5, 6}, factor);
            for (int s = 0; s < 8; ++s) { // a melody in eighths
                const int degree = chord[(s * 5 + bar) % 3] + ((s % 3 == 0) ? 12 : 0);
                addNote(out, {t0 + s * beat / 2, beat * 0.45, noteHz(degree), 0.12, 0.65, 10}, factor);
                addMetal(out, t0 + s * beat / 2, factor, hatPartials, 0.02, 0.10);
            }
            for (int b = 0; b < 4; ++b) {
                if (b % 2 == 0)
                    addKick(out, t0 + b * beat, factor);
                else
                    addMetal(out, t0 + b * beat, factor, snarePartials, 0.06, 0.25);
            }
        }
        float peak = 0.0f;
        for (float x : out)
            peak = std::max(peak, std::fabs(x));
        if (mode == "loud") {
            // A hot master: driven 4x into a soft saturator and then a brickwall at full
            // scale (flat tops, as loud commercial masters have), normalised to 0.999.
            for (float& x : out)
                x = static_cast<float>(std::clamp(1.3 * std::tanh(4.0 * x / peak), -1.0, 1.0));
            peak = 0.0f;
            for (float x : out)
                peak = std::max(peak, std::fabs(x));
            for (float& x : out)
                x *= 0.999f / peak;
        } else {
            for (float& x : out)
                x *= 0.7f / peak;
        }
    }
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(argv[1], SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    sf_writef_float(file, out.data(), static_cast<sf_count_t>(out.size() / 2));
    sf_close(file);
    return 0;
}
