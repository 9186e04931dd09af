// Measures the exact pitch of single sustained notes in a WAV file, for calibrating the sound
// font of the tuning evaluation: for each segment named on standard input, the frequency of its
// fundamental near the expected one (and of its second and third partials, divided by 2 and 3),
// found as the peak of the Blackman-Harris windowed spectrum of the whole segment, evaluated
// directly at any frequency and refined to far below a millicent.
// Usage: precise_note_pitch FILE.wav < SEGMENTS
//   SEGMENTS: one "start_seconds length_seconds expected_hz [other_length_seconds...]" per line.
// Prints per segment: fundamental Hz (spectrum peak), its level in dB below the strongest of the
// three, the second partial / 2, the third / 3, and the fundamental's energy centre (Hz, power-weighted
// within 20 cents, or within the window's main lobe where that is wider), then that centre over
// each other length from the same start, or "none" when the segment holds no such note.

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kCentroidHalfCents = 20.0;
// Short of the second partial's main lobe, however short the segment.
constexpr double kWidestCentroidCents = 300.0;

// Magnitude of the windowed segment's spectrum at `hz` (Goertzel recurrence, any frequency).
double magnitudeAt(const std::vector<double>& x, double rate, double hz) {
    const double w = kTwoPi * hz / rate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (const double v : x) {
        const double s = v + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double re = s1 - s2 * std::cos(w);
    const double im = s2 * std::sin(w);
    return std::sqrt(re * re + im * im);
}

struct Peak {
    double hz = 0.0;
    double magnitude = 0.0;
};

// The strongest peak within +-70 cents of `expected`: a half-cent scan, then a golden-section
// search in the best step's neighbourhood.
Peak peakNear(const std::vector<double>& x, double rate, double expected) {
    Peak best;
    for (double cents = -70.0; cents <= 70.0; cents += 0.5) {
        const double hz = expected * std::exp2(cents / 1200.0);
        const double m = magnitudeAt(x, rate, hz);
        if (m > best.magnitude) {
            best = {hz, m};
        }
    }
    double lo = best.hz * std::exp2(-0.5 / 1200.0);
    double hi = best.hz * std::exp2(0.5 / 1200.0);
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = hi - g * (hi - lo);
    double b = lo + g * (hi - lo);
    double ma = magnitudeAt(x, rate, a);
    double mb = magnitudeAt(x, rate, b);
    while (hi - lo > best.hz * 1e-9) {
        if (ma > mb) {
            hi = b;
            b = a;
            mb = ma;
            a = hi - g * (hi - lo);
            ma = magnitudeAt(x, rate, a);
        } else {
            lo = a;
            a = b;
            ma = mb;
            b = lo + g * (hi - lo);
            mb = magnitudeAt(x, rate, b);
        }
    }
    const double hz = 0.5 * (lo + hi);
    return {hz, magnitudeAt(x, rate, hz)};
}

// Power-weighted mean frequency of the spectrum within +-`halfCents` of `centre`, re-centred on
// itself until it settles: for a note whose fundamental is a cluster (a piano's unison strings,
// a sample's two channels a little apart) the centre of its energy rather than its tallest line.
// A short segment cannot resolve the cluster: there the span widens to the window's main lobe
// (four bins), whose centre is the frequency the segment holds.
double centroidNear(const std::vector<double>& x, double rate, double centre, double halfCents) {
    const double lobeHz = 4.0 * rate / static_cast<double>(x.size());
    const double lobeCents = 1200.0 * std::log2(1.0 + lobeHz / centre);
    halfCents = std::clamp(lobeCents, halfCents, kWidestCentroidCents);
    const double step = halfCents / 80.0;
    for (int round = 0; round < 4; ++round) {
        double sum = 0.0;
        double weight = 0.0;
        for (double cents = -halfCents; cents <= halfCents; cents += step) {
            const double hz = centre * std::exp2(cents / 1200.0);
            const double m = magnitudeAt(x, rate, hz);
            sum += m * m * hz;
            weight += m * m;
        }
        centre = weight > 0.0 ? sum / weight : centre;
    }
    return centre;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.wav < SEGMENTS\n", argv[0]);
        return 2;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(argv[1], SFM_READ, &info);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames) *
                                   static_cast<std::size_t>(info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    const double rate = info.samplerate;
    const auto chans = static_cast<std::size_t>(info.channels);

    // Blackman-Harris windowed mono mix of `count` frames from `first`; empty past the end.
    const auto segment = [&](std::size_t first, std::size_t count) {
        std::vector<double> x;
        if (first + count > static_cast<std::size_t>(info.frames) || count < 16) {
            return x;
        }
        x.resize(count);
        for (std::size_t n = 0; n < count; ++n) {
            double sum = 0.0;
            for (std::size_t c = 0; c < chans; ++c) {
                sum += interleaved[(first + n) * chans + c];
            }
            const double t = kTwoPi * static_cast<double>(n) / static_cast<double>(count - 1);
            const double window =
                0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
            x[n] = window * sum / static_cast<double>(chans);
        }
        return x;
    };

    char line[1024];
    while (std::fgets(line, sizeof line, stdin)) {
        std::vector<double> fields;
        char* cursor = line;
        for (char* end = nullptr;; cursor = end) {
            const double value = std::strtod(cursor, &end);
            if (end == cursor) {
                break;
            }
            fields.push_back(value);
        }
        if (fields.size() < 3) {
            continue;
        }
        const double start = fields[0];
        const double expected = fields[2];
        const auto first = static_cast<std::size_t>(start * rate);
        const std::vector<double> x = segment(first, static_cast<std::size_t>(fields[1] * rate));
        double energy = 0.0;
        for (const double v : x) {
            energy += v * v;
        }
        if (x.empty() || energy < 1e-10 * static_cast<double>(x.size())) {
            std::printf("none\n");
            continue;
        }
        Peak partial[3];
        double strongest = 0.0;
        for (int h = 0; h < 3; ++h) {
            partial[h] = peakNear(x, rate, expected * (h + 1));
            strongest = std::max(strongest, partial[h].magnitude);
        }
        std::printf("%.6f\t%.1f\t%.6f\t%.6f\t%.6f", partial[0].hz,
                    20.0 * std::log10(partial[0].magnitude / strongest), partial[1].hz / 2.0,
                    partial[2].hz / 3.0, centroidNear(x, rate, partial[0].hz, kCentroidHalfCents));
        for (std::size_t k = 3; k < fields.size(); ++k) {
            const std::vector<double> other = segment(first, static_cast<std::size_t>(fields[k] * rate));
            std::printf("\t%.6f",
                        other.empty() ? 0.0 : centroidNear(other, rate, partial[0].hz, kCentroidHalfCents));
        }
        std::printf("\n");
    }
    return 0;
}
