#pragma once

#include <cstdint>
#include <vector>

namespace sonavel::core::tuningtest {

// Synthetic music for the precise tuning tests: harmonic notes at a known A4, optionally with
// stiff-string inharmonicity, vibrato and a drum loop, mono or multichannel at any rate.

struct ToneOptions {
    int rate = 44100;
    int channels = 1;
    double seconds = 4.0;
    int partials = 8;
    // Stiff-string stretch: partial h at h f0 sqrt((1 + B h^2) / (1 + B)) (the fundamental stays
    // on the note), B chosen so that the highest partial lies about this fraction above h f0.
    double inharmonicity = 0.0;
    double vibratoCents = 0.0; // depth either side
    double vibratoHz = 6.0;
    // A drum loop (kick, snare, hi-hat) whose RMS is this many dB above the notes'; none when unset.
    bool drums = false;
    double drumsAboveDb = 6.0;
};

struct TestSignal {
    int rate = 44100;
    int channels = 1;
    std::vector<float> samples; // interleaved

    std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

// Notes at `semitones` from A4 = `a4`, all sounding together for the whole signal.
TestSignal harmonicNotes(double a4, const std::vector<int>& semitones, const ToneOptions& options);

// White noise at `rms`; drums alone.
TestSignal whiteNoise(double seconds, int rate, int channels, double rms);
TestSignal drumLoop(double seconds, int rate, int channels);

// Offset of `a4` from 440 in cents, folded into [-50, 50) like the precise reading.
double foldedCentsFrom440(double a4);
// Distance in cents between two offsets on the one-semitone circle.
double circularCents(double a, double b);

} // namespace sonavel::core::tuningtest
